/*
 * Draws the Pomodoro tab through the Harness and checks it from two sides: the rectangles, labels
 * and enabled flags recorded for its items, and the pomodoro record that clicks on those items
 * change. Items exist only once a frame has drawn them, so the tests draw before they look
 * anything up, and draw again before they check a label or flag that a click should have altered.
 * The record itself is read straight after the click. Geometry is worked out from the window size,
 * while the mode strip tests rely on the order of the chain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "harness.h"
#include "pomodoro/engine.h"
#include "ui/pomodoro/layout.h"
#include "ui/pomodoro/mode_strip.h"

using testing_support::Harness;
using pomodoro::Activity;
using pomodoro::Phase;
using pomodoro::PomodoroState;
using pomodoro::SceneId;

namespace {

const ImVec2 kLandscape{1200.0f, 700.0f};

float width(const ui::kit::Recorder::Item* item) { return item->max.x - item->min.x; }
float height(const ui::kit::Recorder::Item* item) { return item->max.y - item->min.y; }

// Default settings apart from the sound, for the test that lets odd phases run on for several
// seconds.
settings::Settings muted() {
    settings::Settings s;
    s.audio_muted = true;
    return s;
}

TEST(PomodoroView, ControlsRowSplitsTheWidthHalfAndQuarters) {
    Harness h;
    h.frame();
    const auto* start = h.item("Start");
    const auto* skip = h.item("Skip");
    const auto* reset = h.item("Reset");
    // W is what two gaps of 10 leave of the 388. Half of it is 184 and a quarter is 92, and 184 +
    // 10 + 92 + 10 + 92 fills the row from x = 16 to 404.
    ASSERT_TRUE(start && skip && reset);
    // The content area is 420 - 2 x 16 = 388 wide: W = 368.
    EXPECT_FLOAT_EQ(width(start), 184.0f);
    EXPECT_FLOAT_EQ(width(skip), 92.0f);
    EXPECT_FLOAT_EQ(width(reset), 92.0f);
    EXPECT_FLOAT_EQ(height(start), 46.0f);
    EXPECT_FLOAT_EQ(skip->min.x - start->max.x, 10.0f);
    EXPECT_FLOAT_EQ(reset->min.x - skip->max.x, 10.0f);
    EXPECT_FLOAT_EQ(start->min.x, 16.0f);
    EXPECT_FLOAT_EQ(reset->max.x, 404.0f);
    // Gap 8 above the navigation bar's 60 points and the content margin of 12.
    EXPECT_FLOAT_EQ(start->max.y, 820.0f - 60.0f - 12.0f - 8.0f);
}

TEST(PomodoroView, StartPauseSkipAndResetDriveTheCycle) {
    Harness h;
    h.frame();
    h.click("Start");
    EXPECT_EQ(h.app().pomodoro.state, PomodoroState::Running);
    h.frame();
    EXPECT_TRUE(h.has("Pause"));
    EXPECT_FALSE(h.has("Start"));

    h.click("Pause");
    EXPECT_EQ(h.app().pomodoro.state, PomodoroState::Paused);

    // Skipping a work phase counts it as completed even though it was paused early, and the break
    // it leads to waits in Idle with its full 300 seconds.
    h.click("Skip");
    EXPECT_EQ(h.app().pomodoro.phase, Phase::ShortBreak);
    EXPECT_EQ(h.app().pomodoro.completed, 1u);
    EXPECT_EQ(h.app().pomodoro.remaining_secs, 300u);
    EXPECT_EQ(h.app().pomodoro.state, PomodoroState::Idle);

    // Reset during the break goes back to the start of the whole cycle, not of the break: Work,
    // 1500 seconds and no completed rounds.
    h.click("Reset");
    EXPECT_EQ(h.app().pomodoro.phase, Phase::Work);
    EXPECT_EQ(h.app().pomodoro.remaining_secs, 1500u);
    EXPECT_EQ(h.app().pomodoro.completed, 0u);
}

TEST(PomodoroView, LandscapeLeftColumnHasItsOwnControls) {
    Harness h;
    h.resize(kLandscape);
    h.frame();
    // Both sets of buttons carry the same labels, so the index tells them apart: 0 is the left
    // column, 1 the set under the scene.
    ASSERT_EQ(h.items().count("Start"), 2u) << "left column and under the scene";
    ASSERT_EQ(h.items().count("Skip"), 2u);
    // Region 1200 - 32 = 1168 wide: 0.26 x 1168 is raised to 320; the column is 320 wide, and 18
    // apart from the scene.
    const auto* start = h.item("Start", 0);
    EXPECT_FLOAT_EQ(start->min.x, 16.0f);
    EXPECT_FLOAT_EQ(width(start), 320.0f);
    EXPECT_FLOAT_EQ(height(start), 52.0f);
    const auto* skip = h.item("Skip", 0);
    const auto* reset = h.item("Reset", 0);
    // Skip and Reset share the column's width below Start: (320 - 12) / 2 = 154 each.
    EXPECT_FLOAT_EQ(width(skip), 154.0f);
    EXPECT_FLOAT_EQ(height(skip), 44.0f);
    EXPECT_FLOAT_EQ(reset->min.x - skip->max.x, 12.0f);
    // The scene column starts at the split, a gap after the column.
    EXPECT_GE(h.item("Start", 1)->min.x, start->max.x + 18.0f);

    // The clicks switch between the two sets to show that both act on the same record: what the
    // left Skip advanced, the scene's Reset takes back.
    h.click("Start", 0);
    EXPECT_EQ(h.app().pomodoro.state, PomodoroState::Running);
    h.click("Skip", 0);
    EXPECT_EQ(h.app().pomodoro.phase, Phase::ShortBreak);
    h.click("Reset", 1);
    EXPECT_EQ(h.app().pomodoro.phase, Phase::Work);
    EXPECT_EQ(h.app().pomodoro.completed, 0u);
    h.click("Start", 1);
    EXPECT_EQ(h.app().pomodoro.state, PomodoroState::Running);
}

// Two columns need a width strictly greater than the height, so 700 x 700 shows one Start and a
// single point more shows two.
TEST(PomodoroView, SquareWindowIsPortrait) {
    Harness h;
    h.resize(ImVec2(700.0f, 700.0f));
    h.frame();
    EXPECT_EQ(h.items().count("Start"), 1u);
    h.resize(ImVec2(701.0f, 700.0f));
    h.frame();
    EXPECT_EQ(h.items().count("Start"), 2u);
}

TEST(PomodoroView, LandscapeColumnWidthIsClamped) {
    // The column takes 0.26 of the region, held between 320 and 430: 1000 gives 260, raised to
    // 320; 2000 gives 520, lowered to 430; 1500 gives 390, kept as it is. An empty region still
    // gets the minimum.
    const struct {
        float region;
        float column;
    } cases[] = {{1000.0f, 320.0f}, {2000.0f, 430.0f}, {1500.0f, 390.0f}, {0.0f, 320.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(ui::landscape_column_width(c.region), c.column) << c.region;
}

TEST(ModeStrip, ArrowsAndDotsSelectChainEntries) {
    Harness h;
    h.frame();
    ASSERT_EQ(h.items().count("dot"), 8u);
    EXPECT_FALSE(h.item("\u2039")->enabled);
    EXPECT_TRUE(h.item("\u203A")->enabled);

    h.click("\u203A");
    EXPECT_EQ(h.app().pomodoro.activity, Activity::Reading);
    EXPECT_EQ(h.app().pomodoro.scene, SceneId::Zen);
    EXPECT_EQ(h.app().pomodoro.remaining_secs, 3000u);
    h.frame();
    EXPECT_TRUE(h.item("\u2039")->enabled);

    // Dots jump straight to their entry, while arrows move one step from the current one: from
    // entry 5 the left arrow lands on entry 4, Study.
    h.click("dot", 5);
    EXPECT_EQ(h.app().pomodoro.activity, Activity::DeepWork);
    EXPECT_EQ(h.app().pomodoro.scene, SceneId::Fire);

    h.click("\u2039");
    EXPECT_EQ(h.app().pomodoro.activity, Activity::Study);

    h.click("dot", 7);
    EXPECT_EQ(h.app().pomodoro.activity, Activity::Exercise);
    h.frame();
    EXPECT_FALSE(h.item("\u203A")->enabled);
}

TEST(ModeStrip, ClickingTheCurrentDotRestartsItsCycle) {
    // The activity stays at its default, Work, so dot 0 is the current entry. The fields set here
    // differ from a fresh cycle, so a click that was ignored would show in each of them, the scene
    // included.
    settings::Settings s;
    s.pomodoro.state = PomodoroState::Running;
    s.pomodoro.phase = Phase::ShortBreak;
    s.pomodoro.remaining_secs = 42;
    s.pomodoro.completed = 3;
    s.pomodoro.scene = SceneId::Fire;
    Harness h(s);
    h.frame();
    h.click("dot", 0);
    const pomodoro::Pomodoro& p = h.app().pomodoro;
    EXPECT_EQ(p.activity, Activity::Work);
    EXPECT_EQ(p.phase, Phase::Work);
    EXPECT_EQ(p.state, PomodoroState::Idle);
    EXPECT_EQ(p.remaining_secs, 1500u);
    EXPECT_EQ(p.completed, 0u);
    EXPECT_EQ(p.scene, SceneId::Visualizer);
}

TEST(ModeStrip, DotsSpreadOverTheTrackWithClickTargets) {
    Harness h;
    h.frame();
    // Track: 388 - 2 x 48 = 292 wide from x = 64; dots from 80 to 340, 260 / 7 apart.
    for (std::size_t j = 0; j < 8; ++j) {
        const auto* dot = h.item("dot", j);
        // Eight dots leave seven gaps of about 37.14, so the 32-wide click targets don't overlap.
        EXPECT_NEAR(dot->centre().x, 80.0f + static_cast<float>(j) * 260.0f / 7.0f, 1e-3f) << j;
        EXPECT_FLOAT_EQ(width(dot), 32.0f);
        EXPECT_FLOAT_EQ(height(dot), 32.0f);
    }
    const auto* left = h.item("\u2039");
    EXPECT_FLOAT_EQ(width(left), 48.0f);
    EXPECT_GE(height(left), 40.0f);
    EXPECT_FLOAT_EQ(h.item("\u203A")->max.x, 404.0f);
}

TEST(ModeStrip, OddChainsKeepArrowsInsideTheChain) {
    // A current activity that is missing counts as position 0, and a repeated one as its first
    // occurrence. Both therefore have the left arrow disabled and the right one leading to entry
    // 1.
    const struct {
        const char* name;
        pomodoro::Chain chain;
        Activity current;
        bool left;
        bool right;
    } cases[] = {
        {"one entry", {Activity::Rest}, Activity::Rest, false, false},
        {"empty", {}, Activity::Study, false, false},
        {"current missing", {Activity::Reading, Activity::Study, Activity::Rest}, Activity::Work, false, true},
        {"duplicate entries", {Activity::Work, Activity::Reading, Activity::Work}, Activity::Work, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings::Settings s;
        s.pomodoro_chain = c.chain;
        s.pomodoro.activity = c.current;
        Harness h(s);
        h.frame();
        EXPECT_EQ(h.items().count("dot"), c.chain.size());
        EXPECT_EQ(h.item("\u2039")->enabled, c.left);
        EXPECT_EQ(h.item("\u203A")->enabled, c.right);
        // The left arrow is disabled in each of these cases, so its click must leave the position
        // alone for the right one to reach chain[1].
        h.click("\u2039");
        h.click("\u203A");
        if (c.right) {
            EXPECT_EQ(h.app().pomodoro.activity, c.chain[1]);
        } else {
            EXPECT_EQ(h.app().pomodoro.activity, c.current) << "disabled arrows do nothing";
        }
    }
    // The edge cases called directly: an empty chain still yields position 0, and a single dot has
    // no gap to divide the track by.
    EXPECT_EQ(ui::strip::current_position({}, Activity::Work), 0u);
    EXPECT_FLOAT_EQ(ui::strip::dot_x(10.0f, 90.0f, 0, 1), 10.0f) << "a single dot sits at the start";
}

TEST(ModeStrip, WorksInLandscape) {
    Harness h;
    h.resize(kLandscape);
    h.frame();
    h.click("dot", 3);
    EXPECT_EQ(h.app().pomodoro.activity, Activity::Meditation);
}

TEST(PomodoroView, OddRecordsDrawWithoutFaults) {
    struct Case {
        const char* name;
        pomodoro::PomodoroConfig config;
        std::uint32_t remaining;
        Phase phase;
    };
    // The last case's remaining time fits an unsigned 32-bit number but not a signed one, and far
    // exceeds its 60-second phase.
    const Case cases[] = {
        {"zero-second phase", {0, 0, 0, 4}, 0, Phase::Work},
        {"no rounds", {1500, 300, 900, 0}, 1500, Phase::LongBreak},
        {"more left than the phase", {60, 60, 60, 2}, 4000000000u, Phase::ShortBreak},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings::Settings s = muted();
        s.pomodoro_configs[0] = c.config;
        s.pomodoro.remaining_secs = c.remaining;
        s.pomodoro.phase = c.phase;
        // A new harness for each size starts from the same odd record. The last size is wider than
        // high, yet barely wider than the 320 minimum of the left column.
        for (const ImVec2 size : {ImVec2(420.0f, 820.0f), kLandscape, ImVec2(360.0f, 200.0f)}) {
            Harness h(s, size);
            h.frame();
            h.click("Start", 0);
            for (int i = 0; i < 3; ++i) h.frame(1.0);
            const float progress = pomodoro::phase_progress(h.app().pomodoro, h.app().pomodoro_configs);
            // A NaN, as 0 / 0 would give for a zero-second phase, fails both comparisons and so
            // fails the test.
            EXPECT_TRUE(progress >= 0.0f && progress <= 1.0f);
        }
    }
}

}  // namespace
