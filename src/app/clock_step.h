#pragma once

#include "app/clock_events.h"
#include "clocks/wall_time.h"
#include "host/desktop.h"

namespace record {
class VesperlyApp;
}

namespace program {

// The clocks of one frame cycle: the timers, the pomodoro and the stopwatch by the input time
// `now` (seconds), the alarms by the wall clock.
ClockEvents tick_clocks(record::VesperlyApp& app, double now, clocks::WallTime wall);

// The part of the frame cycle before the window's frame, which runs with or without a window and
// needs no GUI: the clocks, the changes they made marked for the autosave, the phase that ran out
// kept in the focus history, their sounds and notifications with the desktop's help with focus
// around them, and the sound's upkeep (the device watch, the music, the alarm's voice).
void clock_step(record::VesperlyApp& app, host::Desktop& desktop, double now, clocks::WallTime wall);

// The autosave's least spacing between two writes, seconds.
inline constexpr double kAutosaveSpacing = 5.0;

// The part after the window's frame: writes the document when the record differs from the last
// written one, at once when save_now is set, otherwise at most every kAutosaveSpacing seconds.
void autosave(record::VesperlyApp& app, double now);

}  // namespace program
