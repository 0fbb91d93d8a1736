#pragma once

#include <optional>

#include "clocks/wall_time.h"

namespace record {
class VesperlyApp;
}

namespace app {

// When the clocks next change anything the user can see or hear, as an input time (seconds, the
// time the clock step is given), from the record as the clock step and the autosave of the frame
// at input time `now` and wall-clock reading `wall` left it:
//   - the next whole second of a running timer or pomodoro, when the clock's accumulator next
//     holds a second (so the second shows as it turns);
//   - the next whole minute of the wall clock while an alarm is switched on (every alarm's
//     minute is one, whatever the time zone and summer time do meanwhile);
//   - the end of a ring or of a snooze;
//   - the end of the autosave's spacing, when a look for changes is due then;
//   - the sound's next upkeep, while it plays or the alarm's sound waits for an output.
// None when nothing is pending: nothing changes before the next input. Needs no window: a loop
// with one and a loop without one both sleep until then.
std::optional<double> next_clock_change(const record::VesperlyApp& app, double now, clocks::WallTime wall);

}  // namespace app
