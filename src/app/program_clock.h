#pragma once

#include "clocks/wall_time.h"

namespace program {

// The program's two clocks, the same with a window or without one: the input time the clocks run
// on (seconds since the program started, the time asleep included, never going back) and the
// wall clock in the local time zone, read once per step.
class ProgramClock {
public:
    ProgramClock();
    // The clock of a run that takes over from an earlier one: its input time goes on from where
    // that one's was, the boot clock's reading `origin` being its 0.
    explicit ProgramClock(double origin);
    // The boot clock's reading (seconds) at which the input time was 0.
    double origin() const { return start_; }
    // The boot clock now: seconds since boot, the time asleep included.
    static double boot_seconds();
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
