#include "app/program_clock.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace program {

// Seconds since boot, the time asleep included: clocks keep counting across a suspend.
double ProgramClock::boot_seconds() {
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

ProgramClock::ProgramClock() : ProgramClock(boot_seconds()) {}

ProgramClock::ProgramClock(double origin) : start_(origin) { read(); }

void ProgramClock::read() {
    now_ = std::max(boot_seconds() - start_, now_);
    if (now_ - last_zone_check_ >= 1.0) {
        // The C library reads the zone once; look again (a cheap check of the zone file).
        tzset();
        last_zone_check_ = now_;
    }
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    wall_ = clocks::local_wall_time(static_cast<std::int64_t>(wall.tv_sec));
    wall_fraction_ = static_cast<double>(wall.tv_nsec) * 1e-9;
}

}  // namespace program
