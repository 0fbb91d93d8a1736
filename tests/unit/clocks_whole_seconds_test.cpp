/*
 * Checks how the times of frames become whole seconds, and how these are taken off countdown
 * timers. step_clock keeps the time of the last frame and the unused fraction of a second in two
 * variables of the caller, so a test must pass the same pair to each call. The whole seconds it
 * returns go to count_down, which changes the timers in place and returns the positions of those
 * that have just finished.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "clocks/whole_seconds.h"
#include "model/timer.h"
#include "timers/count_down.h"

namespace {

using model::Timer;
using model::TimerState;

Timer running(std::uint32_t remaining) {
    Timer t;
    t.label = "t";
    t.total_secs = remaining;
    t.remaining_secs = remaining;
    t.state = TimerState::Running;
    return t;
}

struct FrameCase {
    std::string name;
    double start;      // input time of the first frame
    double spacing;    // interval between later frames
    int intervals;     // number of intervals after the first frame
    // At 0.3 s a frame, three intervals make 0.9 and the fourth 1.2, which takes out a second and
    // leaves 0.2. Three more make 1.1, so the next tick is on interval 7.
    std::vector<int> ticks;  // intervals (1-based) on which a whole second is taken out
};

class StepClockFrames : public testing::TestWithParam<FrameCase> {};

// Runs frames at a fixed spacing with one running timer and records on which intervals the
// timer lost a second.
TEST_P(StepClockFrames, WholeSecondsFallOnTheExpectedIntervals) {
    const FrameCase& c = GetParam();
    // A last time of 0.0 means that no frame has come yet. The first call then only records its
    // time; otherwise a start at 1.0 would count as a second gone by.
    double last = 0.0;
    double acc = 0.0;
    std::vector<Timer> timers = {running(100)};

    const auto first = clocks::step_clock(last, acc, c.start);
    EXPECT_EQ(first.dt, 0.0);
    EXPECT_EQ(first.whole, 0u);

    std::vector<int> ticks;
    for (int i = 1; i <= c.intervals; ++i) {
        const auto step = clocks::step_clock(last, acc, c.start + i * c.spacing);
        EXPECT_NEAR(step.dt, c.spacing, 1e-9);
        if (step.whole > 0) {
            EXPECT_EQ(step.whole, 1u);
            ticks.push_back(i);
        }
        timers::count_down(timers, step.whole);
        // What is left after a step is always less than a second here, so no whole second is held
        // back.
        EXPECT_GE(acc, 0.0);
        EXPECT_LT(acc, 1.0);
    }
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(timers[0].remaining_secs, 100u - c.ticks.size());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, StepClockFrames,
    testing::Values(FrameCase{"quarter_seconds", 1.0, 0.25, 9, {4, 8}},
                    FrameCase{"three_tenths", 1.0, 0.3, 8, {4, 7}}),
    [](const testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

TEST(StepClock, FirstFrameAddsNothingEvenLateInTheToolkitClock) {
    double last = 0.0;
    double acc = 0.0;
    const auto step = clocks::step_clock(last, acc, 42.5);
    EXPECT_EQ(step.dt, 0.0);
    EXPECT_EQ(step.whole, 0u);
    EXPECT_EQ(last, 42.5);
    EXPECT_EQ(acc, 0.0);
}

TEST(StepClock, JumpOfSeveralSecondsFinishesShortTimersAtOnce) {
    double last = 0.0;
    double acc = 0.0;
    std::vector<Timer> timers = {running(10), running(2)};
    clocks::step_clock(last, acc, 1.0);

    // 4.7 - 1.0 is 3.7: three seconds are handed out and 0.7 is kept. The timer with 2 s left
    // stops at 0 instead of wrapping its unsigned count.
    const auto step = clocks::step_clock(last, acc, 4.7);
    EXPECT_NEAR(step.dt, 3.7, 1e-9);
    EXPECT_EQ(step.whole, 3u);
    EXPECT_NEAR(acc, 0.7, 1e-9);

    EXPECT_EQ(timers::count_down(timers, step.whole), (std::vector<std::size_t>{1}));
    EXPECT_EQ(timers[0].remaining_secs, 7u);
    EXPECT_EQ(timers[0].state, TimerState::Running);
    EXPECT_EQ(timers[1].remaining_secs, 0u);
    EXPECT_EQ(timers[1].state, TimerState::Finished);
}

// The last time follows the clock back to 8.0, so the next interval is measured from there, and
// the fraction already gathered is not lost.
TEST(StepClock, BackwardsTimeCountsAsNoInterval) {
    double last = 10.0;
    double acc = 0.5;
    const auto step = clocks::step_clock(last, acc, 8.0);
    EXPECT_EQ(step.dt, 0.0);
    EXPECT_EQ(step.whole, 0u);
    EXPECT_EQ(last, 8.0);
    EXPECT_EQ(acc, 0.5);
}

// 1e10 seconds do not fit in 32 bits, so 4,294,967,295 are handed out and about 5.7e9 stay in the
// remainder, which may thus exceed one second after such a gap.
TEST(StepClock, HugeGapClampsWholeSecondsAndKeepsTheRest) {
    double last = 1.0;
    double acc = 0.0;
    const auto step = clocks::step_clock(last, acc, 1.0 + 1e10);
    constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
    EXPECT_EQ(step.whole, kMax);
    EXPECT_NEAR(acc, 1e10 - kMax, 1e-3);

    std::vector<Timer> timers = {running(kMax)};
    EXPECT_EQ(timers::count_down(timers, step.whole), (std::vector<std::size_t>{0}));
    EXPECT_EQ(timers[0].state, TimerState::Finished);
}

TEST(CountDown, OnlyRunningTimersMoveAndExactZeroFinishes) {
    std::vector<Timer> timers = {running(5), running(3), running(4)};
    timers[0].state = TimerState::Paused;
    timers[2].state = TimerState::Idle;
    // Copies taken before the call, to show that no field of a paused or idle timer changes.
    std::vector<Timer> untouched = {timers[0], timers[2]};

    EXPECT_EQ(timers::count_down(timers, 3), (std::vector<std::size_t>{1}));
    EXPECT_EQ(timers[0], untouched[0]);
    EXPECT_EQ(timers[2], untouched[1]);
    EXPECT_EQ(timers[1].remaining_secs, 0u);
    EXPECT_EQ(timers[1].state, TimerState::Finished);

    // A finished timer stays finished and reports nothing new.
    EXPECT_TRUE(timers::count_down(timers, 1).empty());
}

// Even a running timer with nothing left does not finish until time passes, so a frame without a
// whole second cannot end it.
TEST(CountDown, ZeroSecondsChangeNothing) {
    std::vector<Timer> timers = {running(0)};
    EXPECT_TRUE(timers::count_down(timers, 0).empty());
    EXPECT_EQ(timers[0].state, TimerState::Running);
}

}  // namespace
