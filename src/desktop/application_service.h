#pragma once

#include <cstdint>
#include <vector>

#include "desktop/bus.h"
#include "diagnostics/failure_log.h"

namespace desktop {

// What a launcher asked of the program through org.freedesktop.Application.
enum class LaunchRequest : std::uint8_t {
    Activate,    // show the window
    NewTimer,    // the desktop entry's "New timer": the Timers tab with the new timer's editor
    StartFocus,  // its "Start focus": the Pomodoro tab with a work phase running
};

// The program under its application id on the session bus (kAppId), with the
// org.freedesktop.Application interface at kAppObjectPath: Activate and Open show the window,
// ActivateAction runs one of the desktop entry's actions ("new-timer", "start-focus"); an unknown
// action is refused. So a desktop entry with DBusActivatable=true starts the program through the
// bus, or reaches it there while it runs. Another program that owns the name already keeps it
// (one running with another settings.json): this one then goes without. Made from a connected bus
// and made anew on a new one; nothing here waits.
class ApplicationService {
public:
    ApplicationService(Bus& bus, diagnostics::FailureLog& failures);
    ~ApplicationService();
    ApplicationService(const ApplicationService&) = delete;
    ApplicationService& operator=(const ApplicationService&) = delete;

    // What was asked since the last call, in order.
    std::vector<LaunchRequest> take_requests();
    // Whether the bus gave the program its name (known once the bus answered).
    bool owns_name() const { return owns_name_; }

private:
    friend struct ApplicationCalls;

    Bus& bus_;
    diagnostics::FailureLog& failures_;
    std::vector<LaunchRequest> requests_;
    bool owns_name_ = false;
    Slot object_;
    Slot name_request_;
};

}  // namespace desktop
