#include "clocks/whole_seconds.h"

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
        const double whole = std::min(std::floor(tick_accumulator), kMax);
        step.whole = static_cast<std::uint32_t>(whole);
        tick_accumulator -= whole;
    }
    return step;
}

double next_whole_second(double last_frame_time, double tick_accumulator) {
    // A microsecond past the second: a step then surely takes it out, whatever the rounding.
    constexpr double kPast = 1e-6;
    const double held = std::isfinite(tick_accumulator) ? std::clamp(tick_accumulator, 0.0, 1.0) : 0.0;
    return last_frame_time + (1.0 - held) + kPast;
}

}  // namespace clocks
