#pragma once

#include <cstdint>
#include <string>

namespace record {
class VesperlyApp;
}

namespace program {

// Whether something is pending that the program must keep going for with its window closed: an
// enabled alarm, an alarm that rings or is snoozed, a running timer, a running pomodoro.
bool pending(const record::VesperlyApp& app);

// What the notification says the first time the window closes and the program goes on: what it
// keeps going for (the timers that run, the pomodoro, the alarms that are on, ring or wait after
// a snooze) and how to quit it with no window (the tray's Quit where the tray shows the item, the
// command line's "vesperly quit").
std::string keeps_running_body(const record::VesperlyApp& app, bool tray_shown);

// What closing the window does.
enum class OnClose : std::uint8_t {
    Quit,          // saves and ends the program, as it always did
    KeepRunning,   // the window goes; the clocks, the alarms, the sound and the autosave go on
};

// Keeps running while something is pending, unless "Run in the background" is off.
OnClose on_close(const record::VesperlyApp& app);

}  // namespace program
