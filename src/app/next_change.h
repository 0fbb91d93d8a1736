#pragma once

#include <optional>

#include "clocks/wall_time.h"

namespace record {
class VesperlyApp;
}

namespace app {

// How long the clocks can go without a step before one of them changes something, in seconds of
// input time from `now`: the next whole second while a timer or the pomodoro runs, the end of a
// ring or of a snooze, the next minute of the wall clock while an alarm is on (an alarm is due at
// the start of its minute; a jump of the clock or a change of zone is seen there too). nullopt
// when nothing will change by itself. With no window the program sleeps that long.
std::optional<double> next_change(const record::VesperlyApp& app, double now, clocks::WallTime wall);

}  // namespace app
