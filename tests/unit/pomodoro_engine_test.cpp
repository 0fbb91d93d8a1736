/*
 * Checks the rules of the pomodoro cycle: how a phase counts down, ends, is skipped, paused, reset
 * or given new lengths, and what progress and round text it shows. The cycle is a plain value that
 * the engine functions change in place, with the durations passed in beside it. Most tests
 * therefore build a starting state, make one call and compare the fields afterwards. A clock is
 * not involved, since elapsed seconds are an argument.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "pomodoro/engine.h"
#include "pomodoro/records.h"

namespace {

using pomodoro::Activity;
using pomodoro::Chime;
using pomodoro::Configs;
using pomodoro::Phase;
using pomodoro::Pomodoro;
using pomodoro::PomodoroConfig;
using pomodoro::PomodoroState;
using pomodoro::SceneId;

// Builds a starting state directly, so a case need not be played through from the beginning. It
// accepts combinations that do not fit the configured lengths, such as 5000 s left of a 1500 s
// phase, which the clamping cases need.
Pomodoro at(Phase phase, PomodoroState state, std::uint32_t remaining, std::uint32_t completed = 0,
            Activity activity = Activity::Work) {
    Pomodoro p;
    p.activity = activity;
    p.phase = phase;
    p.state = state;
    p.remaining_secs = remaining;
    p.completed = completed;
    p.scene = pomodoro::default_scene(activity);
    return p;
}

// Default configs with the Work entry replaced.
Configs with_work_config(PomodoroConfig config) {
    Configs configs = pomodoro::default_configs();
    // Only the Work entry changes, which is enough because at() and a default Pomodoro both use
    // Work.
    configs[pomodoro::index(Activity::Work)] = config;
    return configs;
}

// One row of the table: the state before, the autostart flag, then what must hold afterwards. The
// state afterwards has no field because it follows from autostart alone.
struct FinishCase {
    // Becomes part of the GoogleTest test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    std::string name;
    Pomodoro before;
    bool autostart;
    Chime chime;
    Phase phase;
    std::uint32_t remaining;
    std::uint32_t completed;
};

class FinishPhase : public testing::TestWithParam<FinishCase> {};

TEST_P(FinishPhase, LoadsTheNextPhase) {
    const FinishCase& c = GetParam();
    Pomodoro p = c.before;
    EXPECT_EQ(pomodoro::finish_phase(p, pomodoro::default_configs(), c.autostart), c.chime);
    EXPECT_EQ(p.phase, c.phase);
    EXPECT_EQ(p.remaining_secs, c.remaining);
    EXPECT_EQ(p.completed, c.completed);
    // Autostart alone decides whether the next phase runs or waits; the phase before it was
    // Running in both cases.
    EXPECT_EQ(p.state, c.autostart ? PomodoroState::Running : PomodoroState::Idle);
    EXPECT_EQ(p.activity, c.before.activity);
    EXPECT_EQ(p.scene, c.before.scene);
}

// A finished work phase raises the completed count first, and the new count picks the break: with
// 4 rounds, 3 becomes 4 and gives a long break, 4 becomes 5 and gives a short one. DeepWork has 2
// rounds, so its second gives the long break. Breaks leave the count alone. At the 32-bit maximum
// the count stays put; 4294967295 leaves remainder 3 when divided by 4, hence a short break.
// Wrapping to 0 would lose the count.
INSTANTIATE_TEST_SUITE_P(
    Table, FinishPhase,
    testing::Values(
        FinishCase{"first_work_to_short", at(Phase::Work, PomodoroState::Running, 0), false, Chime::WorkEnd,
                   Phase::ShortBreak, 300, 1},
        FinishCase{"fourth_work_to_long", at(Phase::Work, PomodoroState::Running, 0, 3), false, Chime::WorkEnd,
                   Phase::LongBreak, 900, 4},
        FinishCase{"fifth_work_to_short", at(Phase::Work, PomodoroState::Running, 0, 4), true, Chime::WorkEnd,
                   Phase::ShortBreak, 300, 5},
        FinishCase{"eighth_work_to_long", at(Phase::Work, PomodoroState::Running, 0, 7), false, Chime::WorkEnd,
                   Phase::LongBreak, 900, 8},
        FinishCase{"short_to_work", at(Phase::ShortBreak, PomodoroState::Running, 0, 1), false, Chime::BreakEnd,
                   Phase::Work, 1500, 1},
        FinishCase{"long_to_work_autostart", at(Phase::LongBreak, PomodoroState::Running, 0, 4), true,
                   Chime::BreakEnd, Phase::Work, 1500, 4},
        FinishCase{"deep_work_second_to_long",
                   at(Phase::Work, PomodoroState::Running, 0, 1, Activity::DeepWork), false, Chime::WorkEnd,
                   Phase::LongBreak, 1800, 2},
        FinishCase{"completed_saturates",
                   at(Phase::Work, PomodoroState::Running, 0, std::numeric_limits<std::uint32_t>::max()), false,
                   Chime::WorkEnd, Phase::ShortBreak, 300, std::numeric_limits<std::uint32_t>::max()}),
    [](const testing::TestParamInfo<FinishCase>& info) { return info.param.name; });

TEST(PomodoroRhythm, DefaultWorkRunsThreeShortBreaksThenALongOne) {
    const Configs configs = pomodoro::default_configs();
    Pomodoro p;
    std::vector<Phase> seen;
    // Ten skips pass five work phases and five breaks, so the cycle ends back in Work with 5
    // completed. Skipped work phases count as completed.
    for (int i = 0; i < 10; ++i) {
        pomodoro::skip_phase(p, configs, false);
        seen.push_back(p.phase);
    }
    const std::vector<Phase> expected = {Phase::ShortBreak, Phase::Work, Phase::ShortBreak, Phase::Work,
                                         Phase::ShortBreak, Phase::Work, Phase::LongBreak,  Phase::Work,
                                         Phase::ShortBreak, Phase::Work};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(p.completed, 5u);
    EXPECT_EQ(p.activity, Activity::Work);  // the chain is never followed by itself
}

// A round count of 0 would otherwise be a division by zero when the next break is chosen. Treated
// as 1, it makes each work phase lead to a long break.
TEST(PomodoroRhythm, ZeroRoundsBehaveLikeOne) {
    for (std::uint32_t rounds : {0u, 1u}) {
        const Configs configs = with_work_config({1500, 300, 900, rounds});
        Pomodoro p;
        EXPECT_EQ(pomodoro::round_text(p, configs), "Pomodoro 0 · Round 1/1");
        for (std::uint32_t i = 1; i <= 3; ++i) {
            pomodoro::skip_phase(p, configs, false);
            EXPECT_EQ(p.phase, Phase::LongBreak) << rounds;
            EXPECT_EQ(p.remaining_secs, 900u);
            EXPECT_EQ(pomodoro::round_text(p, configs), "Pomodoro " + std::to_string(i) + " · Round 1/1");
            // Leaves the break again. Only leaving Work raises the count, so after the first skip
            // of each pass the count equals i.
            pomodoro::skip_phase(p, configs, false);
        }
    }
}

TEST(PomodoroAdvance, CountsDownOnlyWhileRunning) {
    const Configs configs = pomodoro::default_configs();
    for (PomodoroState s : {PomodoroState::Idle, PomodoroState::Paused}) {
        // The step of 10 s is longer than the 3 s left and autostart is on, so the phase would end
        // if the state were not checked first. Comparing the whole record shows that no field
        // moved.
        Pomodoro p = at(Phase::Work, s, 3);
        const Pomodoro before = p;
        EXPECT_EQ(pomodoro::advance(p, configs, true, 10), std::nullopt);
        EXPECT_EQ(p, before);
    }
    Pomodoro p = at(Phase::Work, PomodoroState::Running, 1500);
    EXPECT_EQ(pomodoro::advance(p, configs, false, 1), std::nullopt);
    EXPECT_EQ(p.remaining_secs, 1499u);
}

// Unlike FinishCase, this holds the state afterwards, because a phase that does not end stays
// Running whatever autostart says.
struct AdvanceCase {
    std::string name;
    Pomodoro before;
    bool autostart;
    std::uint32_t n;
    // Empty when the step does not end the phase, which is how a caller tells the two outcomes
    // apart.
    std::optional<Chime> chime;
    Phase phase;
    PomodoroState state;
    std::uint32_t remaining;
};

class PomodoroAdvanceEnds : public testing::TestWithParam<AdvanceCase> {};

TEST_P(PomodoroAdvanceEnds, EndsAtMostOnePhase) {
    const AdvanceCase& c = GetParam();
    Pomodoro p = c.before;
    EXPECT_EQ(pomodoro::advance(p, pomodoro::default_configs(), c.autostart, c.n), c.chime);
    EXPECT_EQ(p.phase, c.phase);
    EXPECT_EQ(p.state, c.state);
    EXPECT_EQ(p.remaining_secs, c.remaining);
}

// One call ends at most one phase, and seconds beyond its end are lost: with 3 s left, a step of
// 10 loads the break at its full 300 s, not 293. The step at the 32-bit maximum checks that the
// remaining time does not wrap below zero. With 2 s left, a step of 1 leaves 1 and gives no chime.
INSTANTIATE_TEST_SUITE_P(
    Table, PomodoroAdvanceEnds,
    testing::Values(
        AdvanceCase{"work_reaches_zero", at(Phase::Work, PomodoroState::Running, 1), false, 1, Chime::WorkEnd,
                    Phase::ShortBreak, PomodoroState::Idle, 300},
        AdvanceCase{"overshoot_is_dropped", at(Phase::Work, PomodoroState::Running, 3), true, 10, Chime::WorkEnd,
                    Phase::ShortBreak, PomodoroState::Running, 300},
        AdvanceCase{"huge_step_ends_one_phase", at(Phase::ShortBreak, PomodoroState::Running, 300, 1), true,
                    std::numeric_limits<std::uint32_t>::max(), Chime::BreakEnd, Phase::Work,
                    PomodoroState::Running, 1500},
        AdvanceCase{"long_break_autostart", at(Phase::LongBreak, PomodoroState::Running, 2, 4), true, 2,
                    Chime::BreakEnd, Phase::Work, PomodoroState::Running, 1500},
        AdvanceCase{"one_second_short", at(Phase::ShortBreak, PomodoroState::Running, 2, 1), false, 1,
                    std::nullopt, Phase::ShortBreak, PomodoroState::Running, 1}),
    [](const testing::TestParamInfo<AdvanceCase>& info) { return info.param.name; });

TEST(PomodoroStartPause, Table) {
    struct Case {
        Pomodoro before;
        PomodoroState state;
        std::uint32_t remaining;
    };
    // Starting with 0 s left loads the full length of the current phase, from Idle and from Paused
    // alike. Any other remainder is kept, so a pause at 250 s resumes at 250. The phase and the
    // completed count never change here.
    const std::vector<Case> cases = {
        {at(Phase::Work, PomodoroState::Idle, 1500), PomodoroState::Running, 1500},
        {at(Phase::Work, PomodoroState::Idle, 0), PomodoroState::Running, 1500},
        {at(Phase::ShortBreak, PomodoroState::Idle, 0, 1), PomodoroState::Running, 300},
        {at(Phase::LongBreak, PomodoroState::Paused, 0, 4), PomodoroState::Running, 900},
        {at(Phase::Work, PomodoroState::Paused, 250), PomodoroState::Running, 250},
        {at(Phase::Work, PomodoroState::Running, 250), PomodoroState::Paused, 250},
    };
    for (const Case& c : cases) {
        Pomodoro p = c.before;
        pomodoro::start_pause(p, pomodoro::default_configs());
        EXPECT_EQ(p.state, c.state);
        EXPECT_EQ(p.remaining_secs, c.remaining);
        EXPECT_EQ(p.phase, c.before.phase);
        EXPECT_EQ(p.completed, c.before.completed);
    }
}

// With a configured length of 0, loading the phase still leaves 0 s, so it runs with nothing left.
// It does not end at the start itself but on the next advance, which gives the usual chime and
// count.
TEST(PomodoroStartPause, ZeroSecondPhaseEndsOnTheNextSecond) {
    const Configs configs = with_work_config({0, 300, 900, 4});
    Pomodoro p = at(Phase::Work, PomodoroState::Idle, 0);
    pomodoro::start_pause(p, configs);
    EXPECT_EQ(p.state, PomodoroState::Running);
    EXPECT_EQ(p.remaining_secs, 0u);
    // The length is taken as at least 1 to avoid dividing by zero: (1 - 0) / 1 = 1, a full bar.
    EXPECT_FLOAT_EQ(pomodoro::phase_progress(p, configs), 1.0f);

    EXPECT_EQ(pomodoro::advance(p, configs, false, 1), Chime::WorkEnd);
    EXPECT_EQ(p.phase, Phase::ShortBreak);
    EXPECT_EQ(p.completed, 1u);
}

TEST(PomodoroSkip, InEveryStateWithoutChime) {
    struct Case {
        Pomodoro before;
        bool autostart;
        Phase phase;
        PomodoroState state;
        std::uint32_t remaining;
        std::uint32_t completed;
    };
    // The state before the skip has no influence on the one after: a paused break becomes Running
    // with autostart, and a running or paused phase would become Idle without it. Leaving Work
    // raises the count even if the phase never ran, and the break follows from the new count, as
    // in 3 to 4 for the long one.
    const std::vector<Case> cases = {
        {at(Phase::Work, PomodoroState::Idle, 1500), false, Phase::ShortBreak, PomodoroState::Idle, 300, 1},
        {at(Phase::Work, PomodoroState::Running, 700), true, Phase::ShortBreak, PomodoroState::Running, 300, 1},
        {at(Phase::Work, PomodoroState::Paused, 20, 3), false, Phase::LongBreak, PomodoroState::Idle, 900, 4},
        {at(Phase::ShortBreak, PomodoroState::Paused, 100, 1), true, Phase::Work, PomodoroState::Running, 1500, 1},
        {at(Phase::LongBreak, PomodoroState::Idle, 900, 4), false, Phase::Work, PomodoroState::Idle, 1500, 4},
    };
    for (const Case& c : cases) {
        Pomodoro p = c.before;
        pomodoro::skip_phase(p, pomodoro::default_configs(), c.autostart);
        EXPECT_EQ(p.phase, c.phase);
        EXPECT_EQ(p.state, c.state);
        EXPECT_EQ(p.remaining_secs, c.remaining);
        EXPECT_EQ(p.completed, c.completed);
    }
}

TEST(PomodoroReset, KeepsActivityAndChosenScene) {
    const Configs configs = pomodoro::default_configs();
    Pomodoro p = at(Phase::LongBreak, PomodoroState::Running, 12, 9, Activity::Reading);
    p.scene = SceneId::Fire;  // chosen in the scene picker
    pomodoro::reset_cycle(p, configs);
    // The count goes from 9 to 0 and the work length is Reading's own 3000 s. The scene is the one
    // field besides the activity that a reset leaves as it was.
    EXPECT_EQ(p, (Pomodoro{Activity::Reading, Phase::Work, PomodoroState::Idle, 3000, 0, SceneId::Fire}));
}

TEST(PomodoroSelectActivity, RestartsCycleWithDefaultSceneEvenForTheCurrentActivity) {
    const Configs configs = pomodoro::default_configs();
    Pomodoro p = at(Phase::ShortBreak, PomodoroState::Running, 12, 3, Activity::Work);
    p.scene = SceneId::Zen;
    // Selecting the activity already in use is not a no-op: the break is dropped, the count
    // returns to 0 and the chosen Zen scene gives way to the activity's default.
    pomodoro::select_activity(p, configs, Activity::Work);
    EXPECT_EQ(p, (Pomodoro{Activity::Work, Phase::Work, PomodoroState::Idle, 1500, 0, SceneId::Visualizer}));

    pomodoro::select_activity(p, configs, Activity::DeepWork);
    EXPECT_EQ(p, (Pomodoro{Activity::DeepWork, Phase::Work, PomodoroState::Idle, 5400, 0, SceneId::Fire}));
}

TEST(PomodoroProgress, Table) {
    struct Case {
        Pomodoro p;
        PomodoroConfig config;
        float progress;
    };
    const PomodoroConfig standard{1500, 300, 900, 4};
    // Progress is the part already run, 1 - remaining / length: 75 s left of 300 gives 0.75. The
    // result is held at 0 or above, since 5000 s left of 1500 would otherwise be negative. Such a
    // remainder can arise when a length is shortened while a phase is paused.
    const std::vector<Case> cases = {
        {at(Phase::Work, PomodoroState::Idle, 1500), standard, 0.0f},
        {at(Phase::Work, PomodoroState::Running, 750), standard, 0.5f},
        {at(Phase::Work, PomodoroState::Running, 1), standard, 1.0f - 1.0f / 1500.0f},
        {at(Phase::ShortBreak, PomodoroState::Running, 75), standard, 0.75f},
        {at(Phase::Work, PomodoroState::Paused, 5000), standard, 0.0f},  // more left than the phase: clamps
        {at(Phase::Work, PomodoroState::Running, 0), {0, 300, 900, 4}, 1.0f},
        {at(Phase::Work, PomodoroState::Idle, 3), {0, 300, 900, 4}, 0.0f},  // d = 1, clamped
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(pomodoro::phase_progress(c.p, with_work_config(c.config)), c.progress)
            << c.p.remaining_secs;
    }
}

TEST(PomodoroRoundText, CountsRoundsOfTheCurrentActivity) {
    // The round is the completed count modulo the rounds, plus 1: 3 of 4 gives round 4, 4 of 4
    // wraps to round 1, and 5 with Study's 2 rounds gives round 2. During a break it therefore
    // already names the coming work phase.
    const Configs configs = pomodoro::default_configs();
    EXPECT_EQ(pomodoro::round_text(Pomodoro{}, configs), "Pomodoro 0 · Round 1/4");
    EXPECT_EQ(pomodoro::round_text(at(Phase::ShortBreak, PomodoroState::Idle, 0, 3), configs),
              "Pomodoro 3 · Round 4/4");
    EXPECT_EQ(pomodoro::round_text(at(Phase::LongBreak, PomodoroState::Idle, 0, 4), configs),
              "Pomodoro 4 · Round 1/4");
    EXPECT_EQ(pomodoro::round_text(at(Phase::Work, PomodoroState::Idle, 0, 5, Activity::Study), configs),
              "Pomodoro 5 · Round 2/2");
}

TEST(PomodoroApplyDurations, ReloadsOnlyAnIdlePhaseOfTheEditedActivity) {
    // All four numbers differ from the default Work entry, so a field that was not taken over
    // would show.
    const PomodoroConfig edited{1200, 420, 1500, 5};
    struct Case {
        std::string name;
        Pomodoro before;
        Activity target;
        std::uint32_t remaining;
    };
    const std::vector<Case> cases = {
        {"idle_work", at(Phase::Work, PomodoroState::Idle, 1500), Activity::Work, 1200},
        {"idle_short_break_loads_break", at(Phase::ShortBreak, PomodoroState::Idle, 300, 1), Activity::Work, 420},
        {"running_keeps", at(Phase::Work, PomodoroState::Running, 800), Activity::Work, 800},
        {"paused_keeps", at(Phase::ShortBreak, PomodoroState::Paused, 100, 1), Activity::Work, 100},
        {"other_activity_keeps", at(Phase::Work, PomodoroState::Idle, 1500), Activity::Study, 1500},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because apply_durations writes the new entry into it.
        Configs configs = pomodoro::default_configs();
        Pomodoro p = c.before;
        pomodoro::apply_durations(p, configs, c.target, edited);
        // The entry is stored in every case, even where the current phase keeps its remaining
        // time.
        EXPECT_EQ(configs[pomodoro::index(c.target)], edited) << c.name;
        EXPECT_EQ(p.remaining_secs, c.remaining) << c.name;
        EXPECT_EQ(p.state, c.before.state) << c.name;
        EXPECT_EQ(p.phase, c.before.phase) << c.name;
    }
}

TEST(PomodoroApplyDurations, NewLengthsApplyFromTheNextPhase) {
    Configs configs = pomodoro::default_configs();
    Pomodoro p = at(Phase::Work, PomodoroState::Running, 10);
    pomodoro::apply_durations(p, configs, Activity::Work, {1500, 420, 900, 4});
    EXPECT_EQ(p.remaining_secs, 10u);
    EXPECT_EQ(pomodoro::advance(p, configs, false, 10), Chime::WorkEnd);
    // The break length is read when the work phase ends, so the edit made during it already
    // applies: 420 s instead of 300.
    EXPECT_EQ(p.remaining_secs, 420u);
}

TEST(PomodoroApplyDurations, UnchangedDurationsLeaveTheCycleAlone) {
    Configs configs = pomodoro::default_configs();
    Pomodoro p = at(Phase::Work, PomodoroState::Idle, 0);  // nothing loaded yet
    // Passing the stored entry back must not count as an edit. An idle phase would otherwise be
    // reloaded and its 0 s turned into 1500. This relies on entry 0 being the one for Work.
    pomodoro::apply_durations(p, configs, Activity::Work, configs[0]);
    EXPECT_EQ(p.remaining_secs, 0u);
    EXPECT_EQ(configs, pomodoro::default_configs());
}

}  // namespace
