#pragma once

#include <optional>

#include "clocks/wall_time.h"

namespace record {
class VesperlyApp;
}

namespace program {

// How soon the desktop's help with focus is looked at again while it settles, seconds.
inline constexpr double kFocusLook = 0.05;

// How long the clocks can go without a step before one of them changes something the user can see
// or hear, in seconds of input time from `now` (0 when it is due already), from the record as the
// clock step and the autosave of the step at `now`, with wall-clock reading `wall`, left it:
//   - the next whole second while a timer or the pomodoro runs, when the clock step's accumulator
//     next holds a second (so the second shows as it turns);
//   - the next minute of the wall clock while an alarm is on (an alarm is due at the start of its
//     minute; a jump of the clock or a change of zone or summer time is seen there too);
//   - the end of a ring or of a snooze;
//   - the end of the autosave's spacing, when a step within it did not look for changes;
//   - the sound's next upkeep, while it plays or the alarm's sound waits for an output;
//   - the local day's turn while the History window shows;
//   - a look in kFocusLook while the desktop's help with focus has something under way.
// nullopt when nothing will change by itself. Needs no window: with one the window's loop sleeps
// that long unless input comes or something on screen moves, and with none the program does.
// `wall_fraction` is how far into its second the wall clock was at the reading (0 to 1), so that
// the minute is met as it turns, not up to a second later.
std::optional<double> next_change(const record::VesperlyApp& app, double now, clocks::WallTime wall,
                                  double wall_fraction = 0.0);

}  // namespace program
