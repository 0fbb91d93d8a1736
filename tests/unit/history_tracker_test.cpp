#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "clocks/wall_time.h"
#include "history/phase_tracker.h"
#include "pomodoro/engine.h"
#include "pomodoro/records.h"

namespace {

using history::Outcome;
using history::PhaseEnd;
using history::PhaseRow;
using pomodoro::Activity;
using pomodoro::Phase;
using pomodoro::PomodoroState;

// 2025-01-06 (a Monday) 09:00:00 UTC, on a local clock one hour ahead.
constexpr std::int64_t kMonday9 = 1736154000;
constexpr std::int64_t kOffset = 3600;

// The cycle driven as the frame drives it: the user's operations and whole seconds of the clock,
// with the tracker told before each operation that ends a phase and after anything that may leave
// the cycle running. The wall clock moves only when the test moves it.
class Cycle {
public:
    pomodoro::Pomodoro p;
    pomodoro::Configs configs = pomodoro::default_configs();
    bool autostart = false;
    pomodoro::FocusStyle style = pomodoro::FocusStyle::Pomodoro;
    std::int64_t unix_now = kMonday9;
    std::vector<PhaseRow> rows;

    clocks::WallTime now() const { return {unix_now, unix_now + kOffset}; }

    void start_pause() {
        pomodoro::start_pause(p, configs, style);
        after();
    }
    // n whole seconds of running (the wall clock moves with them).
    void run(std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) {
            ++unix_now;
            const pomodoro::Pomodoro before = p;
            if (pomodoro::advance(p, configs, autostart, 1, style)) {
                keep(tracker_.ended(before, configs, PhaseEnd::RanOut, now(), style));
            }
            after();
        }
    }
    // Time passes with the cycle paused or idle.
    void wait(std::int64_t secs) { unix_now += secs; }
    void skip() {
        keep(tracker_.ended(p, configs, PhaseEnd::Skipped, now(), style));
        pomodoro::skip_phase(p, configs, autostart, style);
        after();
    }
    void reset() {
        keep(tracker_.ended(p, configs, PhaseEnd::Reset, now(), style));
        pomodoro::reset_cycle(p, configs, style);
    }
    void select(Activity a) {
        keep(tracker_.ended(p, configs, PhaseEnd::ActivityChanged, now(), style));
        pomodoro::select_activity(p, configs, a, style);
    }

private:
    void after() { tracker_.running(p, configs, now(), style); }
    void keep(const std::optional<PhaseRow>& row) {
        if (row) rows.push_back(*row);
    }
    history::PhaseTracker tracker_;
};

PhaseRow row(Activity a, Phase phase, std::int64_t started, std::int64_t ended, const char* date,
             std::uint32_t planned, std::uint32_t ran, Outcome outcome) {
    return {a, phase, started, ended, date, planned, ran, outcome};
}

TEST(PhaseTracker, PhaseThatRunsOutIsKeptWithItsWholeLength) {
    Cycle c;
    c.start_pause();
    c.run(1500);
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.rows[0], row(Activity::Work, Phase::Work, kMonday9, kMonday9 + 1500, "2025-01-06", 1500, 1500,
                             Outcome::RanOut));
    // The break that follows waits idle: nothing more until it runs.
    c.run(600);
    EXPECT_EQ(c.rows.size(), 1u);
}

TEST(PhaseTracker, PausesCountTowardsTheSpanButNotTheSecondsRun) {
    Cycle c;
    c.start_pause();
    c.run(600);
    c.start_pause();  // pause
    c.wait(3600);
    c.start_pause();  // resume: the phase keeps its start
    c.run(900);
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.rows[0].started, kMonday9);
    EXPECT_EQ(c.rows[0].ended, kMonday9 + 600 + 3600 + 900);
    EXPECT_EQ(c.rows[0].ran_secs, 1500u);
}

TEST(PhaseTracker, SkipResetAndSwitchKeepWhatRanForAMinuteAsSkipped) {
    struct Case {
        const char* name;
        std::uint32_t ran;
        void (Cycle::*end)();
        bool kept;
    };
    const auto reset = &Cycle::reset;
    const auto skip = &Cycle::skip;
    const Case cases[] = {
        {"skip after 10 min", 600, skip, true},
        {"skip after 59 s", 59, skip, false},
        {"reset after 59 s", 59, reset, false},
        {"reset after exactly a minute", 60, reset, true},
        {"reset after 20 min", 1200, reset, true},
    };
    for (const Case& k : cases) {
        Cycle c;
        c.start_pause();
        c.run(k.ran);
        (c.*k.end)();
        ASSERT_EQ(c.rows.size(), k.kept ? 1u : 0u) << k.name;
        if (!k.kept) continue;
        EXPECT_EQ(c.rows[0], row(Activity::Work, Phase::Work, kMonday9, kMonday9 + k.ran, "2025-01-06", 1500, k.ran,
                                 Outcome::Skipped))
            << k.name;
    }

    // A change of activity ends the old activity's phase.
    Cycle c;
    c.select(Activity::Reading);
    c.start_pause();
    c.run(300);
    c.select(Activity::Study);
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.rows[0], row(Activity::Reading, Phase::Work, kMonday9, kMonday9 + 300, "2025-01-06", 3000, 300,
                             Outcome::Skipped));
}

TEST(PhaseTracker, PhasesThatNeverRanLeaveNoRow) {
    Cycle c;
    c.skip();   // the idle work phase
    c.skip();   // the idle short break it led to
    c.reset();
    c.select(Activity::Rest);
    EXPECT_TRUE(c.rows.empty());
}

TEST(PhaseTracker, PhaseSpanningMidnightBelongsToTheDayItStarted) {
    Cycle c;
    c.unix_now = kMonday9 + 13 * 3600 + 50 * 60;  // 23:50 local
    c.start_pause();
    c.run(1500);                                   // runs out at 00:15 on Tuesday
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.rows[0].local_date, "2025-01-06");
    EXPECT_EQ(clocks::local_day(c.rows[0].ended + kOffset) - clocks::local_day(c.rows[0].started + kOffset), 1);
}

TEST(PhaseTracker, AutoStartedPhasesStartWhenTheirPredecessorEnds) {
    Cycle c;
    c.autostart = true;
    c.start_pause();
    c.run(1500 + 300);
    ASSERT_EQ(c.rows.size(), 2u);
    EXPECT_EQ(c.rows[1], row(Activity::Work, Phase::ShortBreak, kMonday9 + 1500, kMonday9 + 1800, "2025-01-06", 300,
                             300, Outcome::RanOut));
}

TEST(PhaseTracker, NewDurationsDuringAPhaseDoNotChangeItsPlannedLength) {
    Cycle c;
    c.start_pause();
    c.run(300);
    c.configs[pomodoro::index(Activity::Work)].work_secs = 3000;  // the settings window, while it runs
    c.run(1200);
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.rows[0].planned_secs, 1500u);
    EXPECT_EQ(c.rows[0].ran_secs, 1500u);
}

// The cycle is kept in the settings: a phase may already be under way when the program starts.
// The seconds it ran before count; its start is put that far back.
TEST(PhaseTracker, PhaseUnderWayAtStartUpCountsWhatItRanBefore) {
    Cycle running;
    running.p.state = PomodoroState::Running;
    running.p.remaining_secs = 500;
    running.run(500);
    ASSERT_EQ(running.rows.size(), 1u);
    EXPECT_EQ(running.rows[0], row(Activity::Work, Phase::Work, kMonday9 - 1000, kMonday9 + 500, "2025-01-06",
                                   1500, 1500, Outcome::RanOut));

    Cycle paused;
    paused.p.state = PomodoroState::Paused;
    paused.p.remaining_secs = 700;
    paused.wait(60);
    paused.skip();
    ASSERT_EQ(paused.rows.size(), 1u);
    EXPECT_EQ(paused.rows[0], row(Activity::Work, Phase::Work, kMonday9 + 60 - 800, kMonday9 + 60, "2025-01-06", 1500,
                                  800, Outcome::Skipped));

    // Idle with nothing loaded has not run at all.
    Cycle idle;
    idle.p.remaining_secs = 0;
    idle.skip();
    EXPECT_TRUE(idle.rows.empty());
}

// Flowtime: a flow is kept with the time worked, pauses left out, and its break with what it earned.
TEST(PhaseTracker, AFlowIsKeptWithItsRealLength) {
    Cycle c;
    c.style = pomodoro::FocusStyle::Flowtime;
    c.autostart = true;
    pomodoro::reset_cycle(c.p, c.configs, c.style);
    c.start_pause();
    c.run(1800);
    c.start_pause();
    c.wait(600);
    c.start_pause();
    c.run(1200);
    c.skip();  // the flow ends: 50 minutes worked earn a 10-minute break
    c.run(600);
    ASSERT_EQ(c.rows.size(), 2u);
    EXPECT_EQ(c.rows[0], row(Activity::Work, Phase::Work, kMonday9, kMonday9 + 3600, "2025-01-06", 3000, 3000,
                             Outcome::RanOut));
    EXPECT_EQ(c.rows[1], row(Activity::Work, Phase::ShortBreak, kMonday9 + 3600, kMonday9 + 4200, "2025-01-06", 600,
                             600, Outcome::RanOut));

    // A flow cut short by Reset is kept as skipped, a short one not at all.
    c.run(90);  // the next flow started by itself
    c.reset();
    c.start_pause();
    c.run(30);
    c.reset();
    ASSERT_EQ(c.rows.size(), 3u);
    EXPECT_EQ(c.rows[2].ran_secs, 90u);
    EXPECT_EQ(c.rows[2].outcome, Outcome::Skipped);
}

TEST(PhaseTracker, AFlowUnderWayAtStartUpStartedWhenItsTimeWorkedBegan) {
    Cycle c;
    c.style = pomodoro::FocusStyle::Flowtime;
    c.p.state = PomodoroState::Running;
    c.p.remaining_secs = 0;
    c.p.worked_secs = 2400;
    c.run(600);
    c.skip();
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.rows[0].started, kMonday9 - 2400);
    EXPECT_EQ(c.rows[0].ran_secs, 3000u);
}

TEST(PhaseTracker, AWorkPhaseThatChangesStyleKeepsItsStartAndTimeWorked) {
    Cycle c;
    c.start_pause();
    c.run(600);
    pomodoro::change_style(c.p, c.configs, c.style, pomodoro::FocusStyle::Flowtime);
    c.style = pomodoro::FocusStyle::Flowtime;
    c.run(600);
    pomodoro::change_style(c.p, c.configs, c.style, pomodoro::FocusStyle::Pomodoro);
    c.style = pomodoro::FocusStyle::Pomodoro;
    c.run(300);  // 1500 s in all: the work phase runs out
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.rows[0], row(Activity::Work, Phase::Work, kMonday9, kMonday9 + 1500, "2025-01-06", 1500, 1500,
                             Outcome::RanOut));
}

}  // namespace
