/*
 * Turns frame times into whole elapsed seconds, keeping the left-over fraction in the caller's
 * accumulator between calls, and takes such whole seconds off the running timers.
 */
#include "engine/clock_step.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

ClockStep step_clock(double& last_frame_time, double& tick_accumulator, double now) {
    ClockStep step;
    // Zero or less means no earlier frame, so the first call only records the time.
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
        // With 0.7 saved and a dt of 1.6, whole is 2 and about 0.3 stays; the cap keeps the cast
        // in range.
        const double whole = std::min(std::floor(tick_accumulator), kMax);
        step.whole = static_cast<std::uint32_t>(whole);
        tick_accumulator -= whole;
    }
    return step;
}

std::vector<std::size_t> count_down(std::vector<model::Timer>& timers, std::uint32_t whole) {
    std::vector<std::size_t> finished;
    if (whole == 0) return finished;
    for (std::size_t i = 0; i < timers.size(); ++i) {
        model::Timer& timer = timers[i];
        if (timer.state != model::TimerState::Running) continue;
        // With 3 left and whole 3 the timer finishes; the strict test keeps the subtraction from
        // reaching zero or below.
        if (timer.remaining_secs > whole) {
            timer.remaining_secs -= whole;
        } else {
            timer.remaining_secs = 0;
            timer.state = model::TimerState::Finished;
            finished.push_back(i);
        }
    }
    return finished;
}

}  // namespace engine
