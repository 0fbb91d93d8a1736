/*
 * Drives the Pomodoro settings window through the test harness and checks what each control does
 * to the application record. A test prepares stored settings, starts a Harness with them, opens
 * the window and clicks items by their label, with an index where a label repeats. The record can
 * be read right after a click, but the drawn items show the new state only after one more frame,
 * which is why many tests run a frame before they look at items again. What reaches storage is
 * read from the harness's writes once the autosave's spacing has passed. One test leaves the
 * widgets out and hands a set of edits straight to apply.
 */
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include "harness.h"
#include "pomodoro/engine.h"
#include "ui/pomodoro/settings_window.h"

using testing_support::Harness;
using pomodoro::Activity;
using pomodoro::Phase;
using pomodoro::PomodoroState;
using pomodoro::SceneId;

namespace {

// Items are found by their exact label, so these must be the same characters as on the buttons: a
// real minus sign, not a hyphen.
constexpr const char* kMinus = "\u2212";
constexpr const char* kUp = "\u2191";
constexpr const char* kDown = "\u2193";
// Tall enough for the whole window content, chain included, without scrolling.
const ImVec2 kTall{420.0f, 2600.0f};

// The four steppers share the labels of their plus and minus buttons, so the value is the index
// that picks the row from the top. It must follow the order of the rows in the window.
enum Stepper : std::size_t { kWork = 0, kBreak = 1, kLong = 2, kRounds = 3 };

// Apart from the mute these are the default settings, and the tests lean on them: Work is current
// with 25, 5 and 15 minutes and 4 rounds, and all eight activities are in the chain.
settings::Settings quiet() {
    settings::Settings s;
    s.audio_muted = true;
    return s;
}

// Opens the window through the top bar and lets it size itself.
void open_settings(Harness& h) {
    // A first frame has to draw the top bar before its button can be found and clicked.
    h.frame();
    h.click("Settings");
    // Clicks go to screen positions, so the layout must have settled before a test uses the
    // positions of the items.
    for (int i = 0; i < 4; ++i) h.frame();
}

// The close button in the window's title bar.
ImVec2 close_button(const char* title) {
    // The title bar's button is drawn by ImGui itself and is not looked up as a harness item, so
    // its place is worked out from the window's geometry.
    ImGuiWindow* window = ImGui::FindWindowByName(title);
    // An ASSERT cannot be used in a function that returns a value; the failure is recorded here
    // and the next line keeps the null pointer from being read.
    EXPECT_NE(window, nullptr);
    if (window == nullptr) return {0, 0};
    const ImRect bar = window->TitleBarRect();
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    // The bar is one line of text with padding above and below, and the button is a square of the
    // text's height at the right edge. With a bar of 21 and a padding of 4 the square is 13 wide,
    // and its centre lies 4 + 6.5 = 10.5 left of the edge.
    const float font = bar.GetHeight() - 2.0f * pad.y;
    return {bar.Max.x - pad.x - font * 0.5f, bar.GetCenter().y};
}

TEST(PomodoroSettings, OpensFromTheTopBarAndClosesWithItsCloseButton) {
    Harness h(quiet());
    open_settings(h);
    EXPECT_EQ(h.app().open_dialog, record::kSettingsDialog);
    ASSERT_TRUE(h.has("Auto-start next phase"));
    h.click_at(close_button("Pomodoro settings"));
    EXPECT_EQ(h.app().open_dialog, record::kNoDialog);
    // The record closes the dialog with the click; the items of the closed window are gone only
    // once another frame is drawn.
    h.frame();
    EXPECT_FALSE(h.has("Auto-start next phase"));
}

TEST(PomodoroSettings, HiddenOnOtherTabsAndBackOnReturn) {
    Harness h(quiet());
    open_settings(h);
    h.click("Timers");
    h.frame();
    EXPECT_FALSE(h.has("Auto-start next phase"));
    // Leaving the tab hides the window without closing it: the record still names the dialog, and
    // that alone brings it back on return.
    EXPECT_EQ(h.app().open_dialog, record::kSettingsDialog);
    h.click("Pomodoro");
    h.frame();
    EXPECT_TRUE(h.has("Auto-start next phase"));
}

TEST(PomodoroSettings, ScrollAreaAndWidthFollowTheWindow) {
    Harness h(quiet());
    open_settings(h);
    ImGuiWindow* window = ImGui::FindWindowByName("Pomodoro settings");
    ASSERT_NE(window, nullptr);
    EXPECT_GE(window->ContentSize.x, 300.0f);
    // 60 % of a height of 820 is 492, with one pixel allowed for rounding. The lower bound after
    // it catches a scroll area that has collapsed.
    EXPECT_LE(window->ContentSize.y, 0.6f * 820.0f + 1.0f) << "the content scrolls beyond 60 % of the window";
    EXPECT_GT(window->ContentSize.y, 200.0f);
}

// The window names the activity whose durations it shows, its sliders span the row, and it opens
// at its top however far it was scrolled before.
TEST(PomodoroSettings, NamesItsActivityFillsTheRowAndOpensAtItsTop) {
    settings::Settings s = quiet();
    s.pomodoro.activity = pomodoro::Activity::Reading;
    Harness h(s);
    open_settings(h);
    const auto* caption = h.items().find_text("Durations for Reading");
    ASSERT_NE(caption, nullptr);
    // Kept as a number for the comparison at the end, since the caption is looked up afresh after
    // later frames.
    const float top = caption->min.y;
    const auto* volume = h.item("Volume");
    const auto* mute = h.item("Mute");
    ASSERT_TRUE(volume && mute);
    EXPECT_NEAR(volume->min.x, mute->min.x, 0.5f);
    EXPECT_NEAR(volume->max.x, mute->max.x, 0.5f) << "the slider as wide as the switch's row";

    // A point 40 pixels below the caption lies inside the scrolling content, so the wheel acts on
    // that and not on what is behind the window.
    const ImVec2 over((caption->min.x + caption->max.x) * 0.5f, caption->max.y + 40.0f);
    for (int i = 0; i < 6; ++i) h.scroll_at(over, -5.0f);
    h.frame();
    const auto* scrolled = h.items().find_text("Durations for Reading");
    // Scrolled far enough, the caption may not be drawn at all, so not finding it counts as
    // scrolled too.
    ASSERT_TRUE(scrolled == nullptr || scrolled->min.y < top - 50.0f) << "the window scrolled";
    h.press(host::Key::Escape);
    h.frame();
    open_settings(h);
    ASSERT_NE(h.items().find_text("Durations for Reading"), nullptr);
    EXPECT_FLOAT_EQ(h.items().find_text("Durations for Reading")->min.y, top);
}

// A changed value reloads the countdown only while the phase is idle, and then with the length of
// the current phase, whichever stepper was used. Work and the long break move by 5 minutes, the
// short break by 1 minute and the rounds by 1.
TEST(PomodoroSettings, StepperClicksWriteDurationsAndReloadAnIdlePhase) {
    struct Case {
        const char* name;
        Stepper stepper;
        const char* button;
        Phase phase;
        PomodoroState state;
        pomodoro::PomodoroConfig expected;
        std::uint32_t remaining;  // after the click
    };
    const pomodoro::PomodoroConfig d{1500, 300, 900, 4};
    const Case cases[] = {
        {"work up while idle", kWork, "+", Phase::Work, PomodoroState::Idle, {1800, 300, 900, 4}, 1800},
        {"break down while running", kBreak, kMinus, Phase::Work, PomodoroState::Running, {1500, 240, 900, 4}, 777},
        {"work up while idle in a break", kWork, "+", Phase::ShortBreak, PomodoroState::Idle, {1800, 300, 900, 4}, 300},
        {"long down while paused", kLong, kMinus, Phase::LongBreak, PomodoroState::Paused, {1500, 300, 600, 4}, 777},
        {"rounds up while idle", kRounds, "+", Phase::Work, PomodoroState::Idle, {1500, 300, 900, 5}, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings::Settings s = quiet();
        s.pomodoro.phase = c.phase;
        s.pomodoro.state = c.state;
        // No configured length is 777 s, so this value surviving a click proves that the countdown
        // was not reloaded. The few frames run here must stay below one second in total, or the
        // running case would count down to 776.
        s.pomodoro.remaining_secs = 777;
        Harness h(s);
        open_settings(h);
        // Nothing is written while no control is used.
        EXPECT_EQ(h.app().pomodoro_configs[0], d);
        EXPECT_EQ(h.app().pomodoro.remaining_secs, 777u);
        h.click(c.button, c.stepper);
        EXPECT_EQ(h.app().pomodoro_configs[0], c.expected);
        EXPECT_EQ(h.app().pomodoro.remaining_secs, c.remaining);
        EXPECT_EQ(h.app().pomodoro.state, c.state);
        EXPECT_EQ(h.app().pomodoro_configs[1], pomodoro::default_configs()[1]) << "other activities untouched";
    }
}

TEST(PomodoroSettings, SteppersStayWithinTheirBounds) {
    settings::Settings s = quiet();
    // The short break, long break and rounds already stand on their limits of 1 minute, 120
    // minutes and 8, so a further click must leave them as they are.
    s.pomodoro_configs[0] = {300, 60, 7200, 8};
    Harness h(s);
    open_settings(h);
    h.click(kMinus, kWork);
    EXPECT_EQ(h.app().pomodoro_configs[0].work_secs, 60u) << "5 min down by 5 stops at 1";
    h.click(kMinus, kBreak);
    EXPECT_EQ(h.app().pomodoro_configs[0].short_break_secs, 60u);
    h.click("+", kLong);
    EXPECT_EQ(h.app().pomodoro_configs[0].long_break_secs, 7200u);
    h.click("+", kRounds);
    EXPECT_EQ(h.app().pomodoro_configs[0].rounds_before_long, 8u);
}

// The window works in whole minutes, so merely showing it turns 1510 s into 25 minutes, or 1500 s,
// and 359 s into 5 minutes, or 300 s. This counts as a change of the durations, so an idle phase
// is reloaded to 1500 while a running one keeps its 1510.
TEST(PomodoroSettings, PartMinutesAreRoundedDownOnFirstShow) {
    const struct {
        PomodoroState state;
        std::uint32_t remaining;
    } cases[] = {{PomodoroState::Idle, 1500}, {PomodoroState::Running, 1510}};
    for (const auto& c : cases) {
        settings::Settings s = quiet();
        s.pomodoro_configs[0] = {1510, 359, 900, 4};
        s.pomodoro.state = c.state;
        s.pomodoro.remaining_secs = 1510;
        s.pomodoro_configs[2] = {61, 61, 61, 3};  // another activity keeps its seconds
        Harness h(s);
        h.frame();
        EXPECT_EQ(h.app().pomodoro_configs[0].work_secs, 1510u) << "nothing changes before the window shows";
        h.app().open_dialog = record::kSettingsDialog;
        // A frame of zero length keeps the running countdown from losing time, so any difference
        // must come from the window.
        h.frame(0.0);
        EXPECT_EQ(h.app().pomodoro_configs[0], (pomodoro::PomodoroConfig{1500, 300, 900, 4}));
        EXPECT_EQ(h.app().pomodoro.remaining_secs, c.remaining);
        EXPECT_EQ(h.app().pomodoro_configs[2], (pomodoro::PomodoroConfig{61, 61, 61, 3}));
    }
}

TEST(PomodoroSettings, TogglesAndVolumeReachTheRecord) {
    // Starts from the plain defaults and not from quiet(), because the first click on Mute has to
    // switch it on.
    Harness h(settings::Settings{}, kTall);
    open_settings(h);
    h.click("Auto-start next phase");
    EXPECT_TRUE(h.app().pomodoro_autostart);
    h.frame();
    EXPECT_TRUE(h.item("Auto-start next phase")->selected);
    h.click("Mute");
    EXPECT_TRUE(h.app().audio_muted);
    h.click("Mute");
    EXPECT_FALSE(h.app().audio_muted);
    h.app().audio_muted = true;  // keep the rest of the test silent

    const auto* slider = h.item("Volume");
    ASSERT_NE(slider, nullptr);
    // One pixel inside the left edge must already give exactly 0, so that full silence can be
    // reached with a click.
    h.click_at(ImVec2(slider->min.x + 1.0f, slider->centre().y));
    EXPECT_EQ(h.app().audio_volume, 0.0f);
    h.drag(slider->centre(), ImVec2(slider->max.x + 300.0f, slider->centre().y));
    EXPECT_EQ(h.app().audio_volume, 1.0f) << "dragged past the end: stored clamped";
    h.click_at(slider->centre());
    EXPECT_NEAR(h.app().audio_volume, 0.5f, 0.01f);

    // Six seconds of frames, longer than the autosave's spacing, so that the changes get written.
    for (int i = 0; i < 60 * 6; ++i) h.frame();
    ASSERT_FALSE(h.writes().empty());
    EXPECT_TRUE(h.writes().back().pomodoro_autostart);
    EXPECT_NEAR(h.writes().back().audio_volume, 0.5f, 0.01f);
}

TEST(PomodoroSettings, StoredVolumeOutsideTheRangeIsClamped) {
    Harness h(quiet());
    // Set on the record after start-up, so it is the window being shown, with no control touched,
    // that brings 3.0 back to 1.0.
    h.app().audio_volume = 3.0f;
    h.app().open_dialog = record::kSettingsDialog;
    h.frame();
    EXPECT_EQ(h.app().audio_volume, 1.0f);
}

TEST(PomodoroSettings, ScenePickerChangesThePictureOnly) {
    settings::Settings s = quiet();
    s.pomodoro.state = PomodoroState::Running;
    s.pomodoro.remaining_secs = 1000;
    Harness h(s, kTall);
    open_settings(h);
    EXPECT_TRUE(h.item("Abstract")->selected);
    EXPECT_FALSE(h.item("Fire")->selected);
    h.click("Fire", 0);
    EXPECT_EQ(h.app().pomodoro.scene, SceneId::Fire);
    EXPECT_EQ(h.app().pomodoro.state, PomodoroState::Running);
    EXPECT_EQ(h.app().pomodoro.activity, Activity::Work);
    // One second may turn during the frames of the clicks; a restart of the phase would show a
    // full length instead.
    EXPECT_GE(h.app().pomodoro.remaining_secs, 999u) << "the countdown goes on";
    h.frame();
    EXPECT_TRUE(h.item("Fire")->selected);
    EXPECT_FALSE(h.item("Abstract")->selected);
    for (const char* name : {"Abstract", "Zen garden", "Growth", "Fire"}) {
        const auto* item = h.item(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_FLOAT_EQ(item->max.y - item->min.y, 44.0f) << name;
    }
    h.click("Zen garden");
    EXPECT_EQ(h.app().pomodoro.scene, SceneId::Zen);
}

TEST(PomodoroSettings, ChainButtonsAreEnabledOnlyInsideTheChain) {
    Harness h(quiet(), kTall);
    open_settings(h);
    // Each chain entry has one X, so the index of a button is also the position of its entry in
    // the chain.
    ASSERT_EQ(h.items().count("X"), 8u);
    for (std::size_t j = 0; j < 8; ++j) {
        EXPECT_TRUE(h.item("X", j)->enabled);
        EXPECT_EQ(h.item(kUp, j)->enabled, j > 0) << j;
        EXPECT_EQ(h.item(kDown, j)->enabled, j < 7) << j;
        // They read up, down, X from left to right, each at least 44 x 44.
        EXPECT_LT(h.item(kUp, j)->max.x, h.item(kDown, j)->min.x);
        EXPECT_LT(h.item(kDown, j)->max.x, h.item("X", j)->min.x);
        EXPECT_GE(h.item("X", j)->max.x - h.item("X", j)->min.x, 44.0f);
    }
    // The names in the chain's rows are not clickable items, so finding an activity by name means
    // that it is offered for adding.
    EXPECT_FALSE(h.has("Exercise")) << "no Add mode row while every activity is in the chain";
}

TEST(PomodoroSettings, MovingEntriesReordersTheChain) {
    Harness h(quiet(), kTall);
    open_settings(h);
    h.click(kDown, 0);
    ASSERT_EQ(h.app().pomodoro_chain.size(), 8u);
    EXPECT_EQ(h.app().pomodoro_chain[0], Activity::Reading);
    EXPECT_EQ(h.app().pomodoro_chain[1], Activity::Work);
    // Moving the last entry up swaps positions 6 and 7, which puts Exercise before Rest.
    h.click(kUp, 7);
    EXPECT_EQ(h.app().pomodoro_chain[6], Activity::Exercise);
    EXPECT_EQ(h.app().pomodoro_chain[7], Activity::Rest);
    EXPECT_EQ(h.app().pomodoro.activity, Activity::Work) << "reordering keeps the current activity";
}

// The switch to another activity starts it from scratch: idle, in its work phase with its own
// length (50 minutes, or 3000 s, for Study), no completed rounds, and with that activity's scene
// in place of the chosen Fire.
TEST(PomodoroSettings, RemovingTheCurrentActivitySwitchesToTheFirstEntry) {
    settings::Settings s = quiet();
    s.pomodoro.activity = Activity::Reading;
    s.pomodoro.state = PomodoroState::Running;
    s.pomodoro.completed = 2;
    s.pomodoro.scene = SceneId::Fire;
    s.pomodoro_chain = {Activity::Reading, Activity::Study, Activity::Rest};
    Harness h(s, kTall);
    open_settings(h);
    h.click("X", 0);
    EXPECT_EQ(h.app().pomodoro_chain, (pomodoro::Chain{Activity::Study, Activity::Rest}));
    const pomodoro::Pomodoro& p = h.app().pomodoro;
    EXPECT_EQ(p.activity, Activity::Study);
    EXPECT_EQ(p.state, PomodoroState::Idle);
    EXPECT_EQ(p.phase, Phase::Work);
    EXPECT_EQ(p.remaining_secs, 3000u);
    EXPECT_EQ(p.completed, 0u);
    EXPECT_EQ(p.scene, SceneId::Growth);

    h.frame();
    // The removed activity is offered again and comes back at the end.
    ASSERT_TRUE(h.has("Reading"));
    h.click("Reading");
    EXPECT_EQ(h.app().pomodoro_chain, (pomodoro::Chain{Activity::Study, Activity::Rest, Activity::Reading}));
    h.frame();
    EXPECT_FALSE(h.has("Reading"));
    EXPECT_TRUE(h.has("Work"));
    EXPECT_EQ(h.app().pomodoro.activity, Activity::Study);
}

TEST(PomodoroSettings, OneEntryChainCannotBeEmptied) {
    settings::Settings s = quiet();
    s.pomodoro_chain = {Activity::Work};
    Harness h(s, kTall);
    open_settings(h);
    ASSERT_EQ(h.items().count("X"), 1u);
    EXPECT_FALSE(h.item("X")->enabled);
    EXPECT_FALSE(h.item(kUp)->enabled);
    EXPECT_FALSE(h.item(kDown)->enabled);
    // A click on a disabled button must do nothing, so the last entry stays.
    h.click("X");
    EXPECT_EQ(h.app().pomodoro_chain, pomodoro::Chain{Activity::Work});
}

TEST(PomodoroSettings, StoredChainsThatBreakTheRulesAreHandled) {
    {
        SCOPED_TRACE("current activity outside the chain: showing the window selects the first entry");
        settings::Settings s = quiet();
        s.pomodoro.activity = Activity::Work;
        s.pomodoro.completed = 3;
        s.pomodoro_chain = {Activity::Rest, Activity::Study};
        Harness h(s);
        // Draws the Pomodoro tab without the window, to show that a current activity outside the
        // chain is corrected only once the window is shown.
        h.frame();
        EXPECT_EQ(h.app().pomodoro.activity, Activity::Work) << "the view alone changes nothing";
        h.app().open_dialog = record::kSettingsDialog;
        h.frame();
        EXPECT_EQ(h.app().pomodoro.activity, Activity::Rest);
        EXPECT_EQ(h.app().pomodoro.remaining_secs, 1200u);
        EXPECT_EQ(h.app().pomodoro.completed, 0u);
        EXPECT_EQ(h.app().pomodoro.scene, SceneId::Growth);
    }
    {
        SCOPED_TRACE("empty chain: every activity is offered, the current one stays");
        settings::Settings s = quiet();
        s.pomodoro.activity = Activity::Exercise;
        s.pomodoro_chain = {};
        Harness h(s, kTall);
        open_settings(h);
        EXPECT_EQ(h.app().pomodoro.activity, Activity::Exercise);
        EXPECT_FALSE(h.has("X"));
        for (const char* name : {"Work", "Reading", "Surfing", "Meditation", "Study", "Deep work", "Rest", "Exercise"}) {
            EXPECT_TRUE(h.has(name)) << name;
        }
        h.click("Deep work");
        EXPECT_EQ(h.app().pomodoro_chain, pomodoro::Chain{Activity::DeepWork});
        // Exercise was tolerated while the chain was empty. With one entry in it the usual rule
        // holds again: a current activity outside the chain gives way to the first entry.
        EXPECT_EQ(h.app().pomodoro.activity, Activity::DeepWork) << "the chain's only entry becomes current";
    }
}

TEST(PomodoroSettings, SwitchingActivityWhileOpenKeepsEachActivitysDurations) {
    settings::Settings s = quiet();
    Harness h(s, ImVec2(1200.0f, 700.0f));  // the switcher stays clear of the window
    open_settings(h);
    ASSERT_TRUE(h.has("\u203A"));
    h.click("\u203A");
    ASSERT_EQ(h.app().pomodoro.activity, Activity::Reading);
    // The window now shows Reading. Had the values taken from Work been applied to the current
    // activity, Reading's 3000 s would have become 1500 here.
    h.frame();
    EXPECT_EQ(h.app().pomodoro_configs, pomodoro::default_configs())
        << "the durations shown for the old activity are not written into the new one";
    EXPECT_EQ(h.app().pomodoro.remaining_secs, 3000u);
}

// Chain edits come first, then the choice of the current activity, then the durations. Each index
// refers to the chain as the step before left it, not to the chain the window showed.
TEST(PomodoroSettings, ApplyOrderWithinOneFrame) {
    Harness h(quiet());
    h.frame();
    record::VesperlyApp& app = h.app();
    app.pomodoro_chain = {Activity::Work, Activity::Reading, Activity::Study};
    ui::settings_window::Edits e = ui::settings_window::start_edits(app, Activity::Work, app.pomodoro_configs[0]);
    EXPECT_EQ(e.work_minutes, 25u);
    EXPECT_EQ(e.rounds, 4u);
    // Move-up, move-down and remove in one pass see each other's results in that order.
    e.move_up = 1;    // Reading, Work, Study
    e.move_down = 1;  // Reading, Study, Work
    // In the starting chain position 0 is Work, the current activity. Removing that one would have
    // switched the activity, so the check that Work stays current also proves the order.
    e.remove = 0;     // Study, Work
    e.add = Activity::Rest;
    e.work_minutes = 30;
    e.volume = -2.0f;
    ui::settings_window::apply(app, e, h.platform().wall_time());
    EXPECT_EQ(app.pomodoro_chain, (pomodoro::Chain{Activity::Study, Activity::Work, Activity::Rest}));
    EXPECT_EQ(app.pomodoro.activity, Activity::Work);
    EXPECT_EQ(app.pomodoro_configs[0].work_secs, 1800u);
    EXPECT_EQ(app.pomodoro.remaining_secs, 1800u);
    EXPECT_EQ(app.audio_volume, 0.0f);

    // Removing the current activity selects the first entry before the durations are applied:
    // the old activity's durations are stored, the new activity's idle phase keeps its own length.
    ui::settings_window::Edits f = ui::settings_window::start_edits(app, Activity::Work, app.pomodoro_configs[0]);
    // Position 1 of Study, Work, Rest is Work. Its 40 minutes are still stored as 2400 s though it
    // has left the chain, while Study's countdown stays at its own 3000 s.
    f.remove = 1;
    f.work_minutes = 40;
    ui::settings_window::apply(app, f, h.platform().wall_time());
    EXPECT_EQ(app.pomodoro.activity, Activity::Study);
    EXPECT_EQ(app.pomodoro_configs[0].work_secs, 2400u);
    EXPECT_EQ(app.pomodoro.remaining_secs, 3000u);
}

}  // namespace

// The three choices exclude each other, so selecting one must also clear the one before, and the
// last choice has to reach the stored settings.
TEST(PomodoroSettings, AnimateTheSceneChoosesWhenTheSceneMoves) {
    Harness h(quiet(), kTall);
    open_settings(h);
    EXPECT_TRUE(h.item("Always")->selected) << "the scene moves by default";
    EXPECT_FALSE(h.item("Never")->selected);
    h.click("While running", 0);
    EXPECT_EQ(h.app().scene_animation, pomodoro::SceneAnimation::WhileRunning);
    h.frame();
    EXPECT_TRUE(h.item("While running")->selected);
    EXPECT_FALSE(h.item("Always")->selected);
    h.click("Never");
    h.frame(6.0);  // past the autosave's spacing
    ASSERT_FALSE(h.writes().empty());
    EXPECT_EQ(h.writes().back().scene_animation, pomodoro::SceneAnimation::Never);
}
