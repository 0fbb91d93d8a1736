#pragma once

#include <cstdint>

namespace clocks {

// What one frame contributes to the clocks: the exact interval for the stopwatch and the
// whole seconds taken out of the shared accumulator for timers and the pomodoro.
struct ClockStep {
    double dt = 0.0;
    std::uint32_t whole = 0;
};

// Turns the frame's input time into a step. The interval is 0 on the first frame
// (last_frame_time <= 0) and never negative; last_frame_time becomes `now`. The interval goes
// into the accumulator, and once it holds at least one second the whole seconds (clamped to
// the unsigned 32-bit range) are taken out, leaving the fraction for later frames.
ClockStep step_clock(double& last_frame_time, double& tick_accumulator, double now);

// When the accumulator next holds a whole second, as an input time (a microsecond past it): the
// moment a running countdown shows its next second. Taken after a step, from what the step left.
double next_whole_second(double last_frame_time, double tick_accumulator);

}  // namespace clocks
