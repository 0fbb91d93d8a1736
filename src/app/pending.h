#pragma once

#include <cstdint>

namespace record {
class VesperlyApp;
}

namespace program {

// Whether something is pending that the program must keep going for with its window closed: an
// enabled alarm, an alarm that rings or is snoozed, a running timer, a running pomodoro.
bool pending(const record::VesperlyApp& app);

// What closing the window does.
enum class OnClose : std::uint8_t {
    Quit,          // saves and ends the program, as it always did
    KeepRunning,   // the window goes; the clocks, the alarms, the sound and the autosave go on
};

// Keeps running while something is pending, unless "Run in the background" is off.
OnClose on_close(const record::VesperlyApp& app);

}  // namespace program
