// The Flowtime style of the cycle: work counts up until the user ends it, and earns its break.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "clocks/whole_seconds.h"
#include "pomodoro/engine.h"
#include "pomodoro/records.h"

namespace {

using pomodoro::Activity;
using pomodoro::Chime;
using pomodoro::Configs;
using pomodoro::FocusStyle;
using pomodoro::Phase;
using pomodoro::Pomodoro;
using pomodoro::PomodoroState;

constexpr FocusStyle kFlow = FocusStyle::Flowtime;
// The longest count worked_secs can hold, so one second more would wrap to 0 in plain 32-bit
// arithmetic.
constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();

// Builds a state in the work phase, with phase and activity left at their defaults. A default
// Pomodoro has 1500 s loaded, so remaining_secs has to be zeroed here: in a flow nothing is
// loaded, and start_pause takes a break with 0 as one still to be loaded.
Pomodoro flow(PomodoroState state, std::uint32_t worked, std::uint32_t completed = 0) {
    Pomodoro p;
    p.state = state;
    p.remaining_secs = 0;
    p.worked_secs = worked;
    p.completed = completed;
    return p;
}

// The break is worked / 5, or worked / 3 for a long one, rounded up to whole minutes and never
// below 60 s. For 301 s a fifth is 60.2 s, which gives 120. For kMax a fifth is 858993459 s, or
// 14316557.65 minutes, which rounds up to 14316558 minutes = 858993480 s. Adding to kMax before
// dividing would wrap in 32 bits.
TEST(FlowtimeBreak, AFifthOfTheFlowRoundedUpToMinutesAndAThirdForALongBreak) {
    const struct {
        std::uint32_t worked;
        Phase phase;
        std::uint32_t secs;
    } cases[] = {
        {8, Phase::ShortBreak, 60},          // at least a minute
        {0, Phase::ShortBreak, 60},
        {300, Phase::ShortBreak, 60},        // exactly one minute's worth
        {301, Phase::ShortBreak, 120},       // a second more rounds up
        {6 * 60, Phase::ShortBreak, 120},    // 72 s
        {50 * 60, Phase::ShortBreak, 600},   // 10 min
        {50 * 60, Phase::LongBreak, 1020},   // 16 min 40 s → 17 min
        {180, Phase::LongBreak, 60},
        {181, Phase::LongBreak, 120},
        {kMax, Phase::ShortBreak, 858993480},  // no overflow on the longest flow
        {kMax, Phase::LongBreak, 1431655800},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pomodoro::flow_break_secs(c.worked, c.phase), c.secs) << c.worked;
    }
}

// One state is carried through a whole cycle, so each step depends on what the steps before it
// left: 1 + 1499 + 1500 = 3000 s of work, then the 600 s break that this work earns.
TEST(FlowtimeCycle, WorkCountsUpWithoutEndAndSkipEarnsTheBreak) {
    const Configs configs = pomodoro::default_configs();
    Pomodoro p;
    pomodoro::reset_cycle(p, configs, kFlow);
    EXPECT_EQ(p, flow(PomodoroState::Idle, 0));
    EXPECT_EQ(pomodoro::shown_secs(p, kFlow), 0u);

    // start_pause is a toggle: here it takes Idle to Running, further down Running to paused and
    // back again. The time worked survives both turns.
    pomodoro::start_pause(p, configs, kFlow);
    EXPECT_EQ(p.state, PomodoroState::Running);
    EXPECT_EQ(p.remaining_secs, 0u);  // nothing is loaded: a flow has no length
    EXPECT_EQ(pomodoro::advance(p, configs, false, 1, kFlow), std::nullopt);
    // A whole configured work phase and far beyond it: a flow never ends by itself, and a long
    // step (a suspend) counts in full.
    EXPECT_EQ(pomodoro::advance(p, configs, false, 1499, kFlow), std::nullopt);
    // The steps so far add up to 1500 s, exactly where a countdown would have ended with a chime.
    // This one goes as far again and still returns nothing.
    EXPECT_EQ(pomodoro::advance(p, configs, false, 1500, kFlow), std::nullopt);
    EXPECT_EQ(p.worked_secs, 3000u);
    EXPECT_EQ(pomodoro::shown_secs(p, kFlow), 3000u);
    EXPECT_EQ(p.phase, Phase::Work);

    pomodoro::start_pause(p, configs, kFlow);
    EXPECT_EQ(pomodoro::advance(p, configs, false, 60, kFlow), std::nullopt);
    EXPECT_EQ(p.worked_secs, 3000u) << "a paused flow stands still";
    pomodoro::start_pause(p, configs, kFlow);
    EXPECT_EQ(p.worked_secs, 3000u);

    // Skipping is the way out of a flow: it counts the round and loads 3000 / 5 = 600 s. With true
    // passed the break is Running at once, while the false given to advance below leaves the next
    // work phase Idle.
    pomodoro::skip_phase(p, configs, true, kFlow);
    EXPECT_EQ(p.phase, Phase::ShortBreak);
    EXPECT_EQ(p.state, PomodoroState::Running);
    EXPECT_EQ(p.remaining_secs, 600u);
    EXPECT_EQ(p.completed, 1u);
    EXPECT_EQ(pomodoro::shown_secs(p, kFlow), 600u);

    // The break counts down and runs out as any break does; the next flow starts at 0.
    EXPECT_EQ(pomodoro::advance(p, configs, false, 599, kFlow), std::nullopt);
    // The last second of the 600 ends the break. worked_secs must go back to 0 here, or the next
    // flow would begin at 3000 and earn its break twice.
    EXPECT_EQ(pomodoro::advance(p, configs, false, 1, kFlow), Chime::BreakEnd);
    EXPECT_EQ(p.phase, Phase::Work);
    EXPECT_EQ(p.state, PomodoroState::Idle);
    EXPECT_EQ(p.worked_secs, 0u);
    EXPECT_EQ(p.remaining_secs, 0u);
}

TEST(FlowtimeCycle, ALongBreakEveryConfiguredRounds) {
    Configs configs = pomodoro::default_configs();
    // With 3 rounds, the third and the sixth break are the long ones.
    configs[pomodoro::index(Activity::Work)].rounds_before_long = 3;
    Pomodoro p = flow(PomodoroState::Idle, 0);
    std::vector<Phase> breaks;
    std::vector<std::uint32_t> lengths;
    for (int i = 0; i < 6; ++i) {
        pomodoro::start_pause(p, configs, kFlow);
        // 2700 s earn 540 s for a short break and 900 s for a long one.
        pomodoro::advance(p, configs, false, 45 * 60, kFlow);
        pomodoro::skip_phase(p, configs, false, kFlow);
        breaks.push_back(p.phase);
        lengths.push_back(p.remaining_secs);
        // Leaves the break for the next work phase, after its kind and length have been noted. The
        // lengths stay at 540 and 900 because every flow starts from 0, and completed ends at 6
        // because skipping a break counts no round.
        pomodoro::skip_phase(p, configs, false, kFlow);
    }
    EXPECT_EQ(breaks, (std::vector<Phase>{Phase::ShortBreak, Phase::ShortBreak, Phase::LongBreak, Phase::ShortBreak,
                                          Phase::ShortBreak, Phase::LongBreak}));
    EXPECT_EQ(lengths, (std::vector<std::uint32_t>{540, 540, 900, 540, 540, 900}));
    EXPECT_EQ(p.completed, 6u);
}

// The clock step takes whole seconds out of the frame times (seconds since boot, the time asleep
// included) and the flow adds them: after frames at 60 a second, a suspend of eight hours and a
// bit, and frames again, the flow holds every whole second that passed and keeps the fraction.
TEST(FlowtimeCycle, AFlowCountsTheTimeAsleepInFull) {
    const Configs configs = pomodoro::default_configs();
    Pomodoro p = flow(PomodoroState::Running, 0);
    double last_frame = 0.0;
    double accumulator = 0.0;
    // Does what a frame of the window does: step_clock keeps last_frame and accumulator from call
    // to call, and only whole seconds reach the flow. At 60 frames a second most calls yield none.
    const auto frame = [&](double boot_secs) {
        const clocks::ClockStep step = clocks::step_clock(last_frame, accumulator, boot_secs);
        if (step.whole > 0) pomodoro::advance(p, configs, false, step.whole, kFlow);
    };
    const double start = 1000.0;
    for (int i = 0; i <= 600; ++i) frame(start + i / 60.0);  // 10 s of frames
    // The last frame before the suspend was at start + 10, so the sleep arrives as one single step
    // of 28800.3 s.
    const double woke = start + 10.0 + 8 * 3600 + 0.3;
    for (int i = 0; i <= 90; ++i) frame(woke + i / 60.0);    // 1.5 s of frames after the suspend
    // The time that passed is 10 + 28800 + 0.3 + 1.5 = 28811.8 s: 28811 whole seconds in the flow
    // and 0.8 in the accumulator. The jump from 0.0 to the first frame at 1000 s is not counted.
    // The fraction is compared with a tolerance because sixtieths are not exact in binary.
    EXPECT_EQ(p.worked_secs, 10u + 8 * 3600 + 1);
    EXPECT_NEAR(accumulator, 0.8, 1e-6);
    EXPECT_EQ(p.phase, Phase::Work);
}

TEST(FlowtimeCycle, TheFlowSaturatesAtTheLongestCount) {
    const Configs configs = pomodoro::default_configs();
    // Wrapping would give 4 after the first step and kMax - 1 after the second; the count stays at
    // kMax instead.
    Pomodoro p = flow(PomodoroState::Running, kMax - 5);
    pomodoro::advance(p, configs, false, 10, kFlow);
    EXPECT_EQ(p.worked_secs, kMax);
    pomodoro::advance(p, configs, false, kMax, kFlow);
    EXPECT_EQ(p.worked_secs, kMax);
}

TEST(FlowtimeCycle, AnEarnedBreakRestartedFromNothingLoadsWhatItsFlowEarned) {
    const Configs configs = pomodoro::default_configs();
    Pomodoro p = flow(PomodoroState::Idle, 3000);
    p.phase = Phase::ShortBreak;  // a stored break whose countdown was never loaded
    // Nothing is loaded, so start_pause works the break out from worked_secs: 3000 / 5 = 600. This
    // is why the time worked has to be kept during a break.
    pomodoro::start_pause(p, configs, kFlow);
    EXPECT_EQ(p.remaining_secs, 600u);
}

TEST(FlowtimeCycle, ChoosingAnActivityOrResetStartsAFreshFlow) {
    const Configs configs = pomodoro::default_configs();
    Pomodoro p = flow(PomodoroState::Running, 1234, 5);
    // The rounds go from 5 back to 0 along with the flow, so the way to the next long break starts
    // over too.
    pomodoro::select_activity(p, configs, Activity::DeepWork, kFlow);
    EXPECT_EQ(p.activity, Activity::DeepWork);
    EXPECT_EQ(p.state, PomodoroState::Idle);
    EXPECT_EQ(p.worked_secs, 0u);
    EXPECT_EQ(p.remaining_secs, 0u);
    EXPECT_EQ(p.completed, 0u);
}

// A flow has no end to measure against, so its progress is the seconds within the current minute:
// 60 gives 0 again, and 3645 gives 45 / 60 = 0.75. The break is measured against the 600 s it
// earned, (600 - 150) / 600 = 0.75; against the configured 300 s it would be 0.5.
TEST(FlowtimeProgress, AFlowTurnsOnceAMinuteAndABreakFillsOverWhatItEarned) {
    const Configs configs = pomodoro::default_configs();
    const struct {
        Pomodoro p;
        float progress;
    } cases[] = {
        {flow(PomodoroState::Idle, 0), 0.0f},
        {flow(PomodoroState::Running, 30), 0.5f},
        {flow(PomodoroState::Running, 60), 0.0f},
        {flow(PomodoroState::Running, 3600 + 45), 0.75f},
        {[] {
             Pomodoro b = flow(PomodoroState::Running, 3000);  // a 10-minute break
             b.phase = Phase::ShortBreak;
             b.remaining_secs = 150;
             return b;
         }(),
         0.75f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(pomodoro::phase_progress(c.p, configs, kFlow), c.progress) << c.p.worked_secs;
    }
}

TEST(FlowtimeDurations, ChangedDurationsLeaveAFlowAndItsBreakAlone) {
    Configs configs = pomodoro::default_configs();
    Pomodoro p = flow(PomodoroState::Idle, 3000);
    p.phase = Phase::ShortBreak;
    p.remaining_secs = 600;
    // The new rounds are stored in the configs, but none of the new lengths replaces the 600 s
    // that the flow earned.
    pomodoro::apply_durations(p, configs, Activity::Work, {1200, 420, 1500, 2}, kFlow);
    EXPECT_EQ(configs[0].rounds_before_long, 2u);
    EXPECT_EQ(p.remaining_secs, 600u);
}

TEST(FocusStyleChange, WorkUnderWayKeepsTheTimeWorked) {
    const Configs configs = pomodoro::default_configs();  // work 1500 s
    const auto at = [](Phase phase, PomodoroState state, std::uint32_t remaining, std::uint32_t worked) {
        Pomodoro p;
        p.phase = phase;
        p.state = state;
        p.remaining_secs = remaining;
        p.worked_secs = worked;
        return p;
    };
    // Work is converted through the configured 1500 s: 1100 left means 400 worked, and the other
    // way round. 4000 s worked leaves 1 and not 0, because a countdown at 0 counts as not begun. A
    // break keeps its seconds left; on the way to a flow it gets a worked time to match, here 5 x
    // 200 = 1000.
    const struct {
        const char* what;
        Pomodoro before;
        FocusStyle to;
        std::uint32_t remaining;
        std::uint32_t worked;
    } cases[] = {
        {"idle countdown becomes a fresh flow", at(Phase::Work, PomodoroState::Idle, 1500, 0), kFlow, 0, 0},
        {"running countdown becomes a flow as long", at(Phase::Work, PomodoroState::Running, 1100, 0), kFlow, 0, 400},
        {"paused countdown with nothing loaded has not begun", at(Phase::Work, PomodoroState::Paused, 0, 0), kFlow, 0,
         0},
        {"idle flow becomes a full countdown", at(Phase::Work, PomodoroState::Idle, 0, 0), FocusStyle::Pomodoro, 1500,
         0},
        {"running flow keeps its time worked", at(Phase::Work, PomodoroState::Running, 0, 400), FocusStyle::Pomodoro,
         1100, 0},
        {"a flow past the work length ends at the next second", at(Phase::Work, PomodoroState::Paused, 0, 4000),
         FocusStyle::Pomodoro, 1, 0},
        {"a break keeps what is left", at(Phase::ShortBreak, PomodoroState::Running, 200, 0), kFlow, 200, 1000},
        {"a flow's break keeps what is left", at(Phase::LongBreak, PomodoroState::Paused, 200, 3000),
         FocusStyle::Pomodoro, 200, 0},
    };
    for (const auto& c : cases) {
        Pomodoro p = c.before;
        // The style before is the opposite of the one after, so every row is a real change.
        const FocusStyle from = c.to == kFlow ? FocusStyle::Pomodoro : kFlow;
        pomodoro::change_style(p, configs, from, c.to);
        EXPECT_EQ(p.remaining_secs, c.remaining) << c.what;
        EXPECT_EQ(p.worked_secs, c.worked) << c.what;
        EXPECT_EQ(p.state, c.before.state) << c.what;
        EXPECT_EQ(p.phase, c.before.phase) << c.what;
        // What is shown must come from the field that the new style counts in: the time worked
        // during a flow, the time left otherwise.
        EXPECT_EQ(pomodoro::shown_secs(p, c.to), pomodoro::counts_up(p, c.to) ? c.worked : c.remaining) << c.what;
    }
}

TEST(FocusStyleChange, ThePomodoroStyleIsUntouchedByTheFlowField) {
    // A countdown never reads worked_secs: a stale value from a flow changes nothing.
    const Configs configs = pomodoro::default_configs();
    Pomodoro p;
    p.state = PomodoroState::Running;
    p.worked_secs = 999;
    EXPECT_EQ(pomodoro::shown_secs(p, FocusStyle::Pomodoro), 1500u);
    // Called without a style, advance runs the countdown. The break is the configured 300 s, not
    // the 240 s that 999 s of flow would earn, and the stale value is cleared when the phase ends.
    EXPECT_EQ(pomodoro::advance(p, configs, false, 1500), Chime::WorkEnd);
    EXPECT_EQ(p.remaining_secs, 300u);
    EXPECT_EQ(p.worked_secs, 0u);
}

}  // namespace
