#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/bus.h"
#include "wake/keeper.h"

namespace desktop {

class SleepWatch;

// Everything that wakes the computer for the next alarm, for the whole run: the one wake-up, kept
// through the first way that works (an alarm-clock timer of the program's own, Plasma's power
// manager on the session bus, the helper installed beside the program), and logind's word before
// sleep on the system bus, when there is one (none in a container or a test).
class WakeUps {
public:
    // `session_bus` may be null (none); `executable` is the program's own file, beside which the
    // helper is looked for.
    WakeUps(Bus* session_bus, const std::filesystem::path& executable);
    ~WakeUps();
    WakeUps(const WakeUps&) = delete;
    WakeUps& operator=(const WakeUps&) = delete;

    // The instant the computer must be awake at next (Unix seconds), or none.
    void wake_at(std::optional<std::int64_t> unix_secs);

    struct Came {
        bool look = false;      // the wake-up came, the wall clock was set, or the computer woke
        bool sleeping = false;  // the computer is about to sleep: set the wake-up, then ready_for_sleep()
    };
    // Takes what came from the ways and from logind.
    Came take();
    // The wake-up is set for the sleep ahead: logind may go on.
    void ready_for_sleep();

    // Whether the computer can be woken at all.
    wake::Keeper::Outlook outlook() const { return keeper_.outlook(); }
    // The descriptors to watch (the system bus, the way in use's). They change only when the way in
    // use gives way to the next, which happens early in the run if at all.
    std::vector<int> fds() const;
    // The session bus was made anew (or is going: null), told before the old one goes: the ways are
    // tried again from the first.
    void session_bus_changed(Bus* session_bus);

private:
    std::vector<wake::Keeper::Maker> makers(const std::filesystem::path& executable);

    Bus* session_bus_;
    std::optional<Bus> system_bus_;
    std::unique_ptr<SleepWatch> sleep_;
    wake::Keeper keeper_;
};

}  // namespace desktop
