/*
 * Checks the two timer actions that change a Timer in place: a table drives start_or_pause from
 * idle, paused, finished and running, and a loop drives reset from the same four states. Each
 * check fills a fresh Timer by hand, runs one action and compares the fields afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/timer.h"
#include "timers/actions.h"

namespace {

using model::Timer;
using model::TimerState;

struct StartCase {
    std::string name;
    TimerState from;
    std::uint32_t remaining;
    TimerState to;
    std::uint32_t remaining_after;
};

class StartOrPause : public testing::TestWithParam<StartCase> {};

TEST_P(StartOrPause, MovesStateAndRemainingTime) {
    const StartCase& c = GetParam();
    Timer t;
    // The total stays at 300 for every row, so a rise from 0 to 300 shows the total being loaded,
    // while paused with 120 left must go on from 120.
    t.total_secs = 300;
    t.remaining_secs = c.remaining;
    t.state = c.from;
    timers::start_or_pause(t);
    EXPECT_EQ(t.state, c.to);
    EXPECT_EQ(t.remaining_secs, c.remaining_after);
    EXPECT_EQ(t.total_secs, 300u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartOrPause,
    testing::Values(StartCase{"idle_starts", TimerState::Idle, 300, TimerState::Running, 300},
                    StartCase{"idle_empty_loads_total", TimerState::Idle, 0, TimerState::Running, 300},
                    StartCase{"paused_continues", TimerState::Paused, 120, TimerState::Running, 120},
                    StartCase{"paused_empty_loads_total", TimerState::Paused, 0, TimerState::Running, 300},
                    StartCase{"finished_runs_full_again", TimerState::Finished, 0, TimerState::Running, 300},
                    StartCase{"running_pauses", TimerState::Running, 42, TimerState::Paused, 42}),
    [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

TEST(TimerReset, AnyStateReturnsToIdleWithFullDuration) {
    for (TimerState s : {TimerState::Idle, TimerState::Running, TimerState::Paused, TimerState::Finished}) {
        Timer t;
        t.total_secs = 90;
        // 12 differs from the total of 90, so the check below passes only if reset writes the full
        // duration back.
        t.remaining_secs = 12;
        t.state = s;
        timers::reset(t);
        EXPECT_EQ(t.state, TimerState::Idle);
        EXPECT_EQ(t.remaining_secs, 90u);
    }
}

}  // namespace
