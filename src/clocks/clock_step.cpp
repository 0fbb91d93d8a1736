/*
 * Measures the time between frames and splits off whole seconds, keeping the fraction in the
 * caller's accumulator. A last_frame_time of zero or less means no earlier frame, which yields no
 * interval.
 */
#include "clocks/clock_step.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace clocks {

ClockStep step_clock(double& last_frame_time, double& tick_accumulator, double now) {
    ClockStep step;
    if (last_frame_time > 0.0) {
        const double dt = now - last_frame_time;
        // Negative, NaN or infinite intervals count as nothing.
        if (std::isfinite(dt) && dt > 0.0) step.dt = dt;
    }
    last_frame_time = now;

    if (!std::isfinite(tick_accumulator) || tick_accumulator < 0.0) tick_accumulator = 0.0;
    tick_accumulator += step.dt;
    if (tick_accumulator >= 1.0) {
        constexpr double kMax = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
        // An accumulator of 2.75 gives 2 whole seconds and keeps 0.75; beyond the 32-bit limit the
        // excess stays for later calls.
        const double whole = std::min(std::floor(tick_accumulator), kMax);
        step.whole = static_cast<std::uint32_t>(whole);
        tick_accumulator -= whole;
    }
    return step;
}
}  // namespace clocks
