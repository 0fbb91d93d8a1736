#pragma once

#include "clocks/wall_time.h"

namespace program {

// The program's two clocks, the same with a window or without one: the input time the clocks run
// on (seconds since the program started, the time asleep included, never going back) and the
// wall clock in the local time zone, read once per step.
class ProgramClock {
public:
    ProgramClock();
    // Reads both clocks for a new step. The local time zone is looked at again once a second, so
    // that a change of the system's zone shows within a second.
    void read();
    double now() const { return now_; }
    clocks::WallTime wall() const { return wall_; }
    // How far into its second the wall clock was at the reading, 0 to 1.
    double wall_fraction() const { return wall_fraction_; }

private:
    double start_;
    double now_ = 0.0;
    double last_zone_check_ = -10.0;
    clocks::WallTime wall_;
    double wall_fraction_ = 0.0;
};

}  // namespace program
