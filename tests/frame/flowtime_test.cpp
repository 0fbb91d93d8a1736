// The Flowtime style in whole frames: the work phase counts up on the Pomodoro tab, Skip earns its
// break, a stored flow comes back with its time worked, and the settings window switches styles.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <string_view>

#include "app/desktop_side.h"
#include "harness.h"
#include "pomodoro/engine.h"

namespace {

using pomodoro::FocusStyle;
using pomodoro::Phase;
using pomodoro::PomodoroState;
using testing_support::Harness;
using testing_support::run_for;
using testing_support::tap;

// Settings for a flow at its start. The remaining time is 0 because a flow counts up in
// worked_secs, and that 0 must not be taken for a phase that has run out.
settings::Settings flowtime() {
    settings::Settings s;
    s.audio_muted = true;
    s.focus_style = FocusStyle::Flowtime;
    s.pomodoro.remaining_secs = 0;
    return s;
}

// The item with this caption inside the settings window (the navigation bar has a "Pomodoro" too).
const ui::kit::Recorder::Item* in_settings(Harness& h, std::string_view caption) {
    // The lookup gives null while no window of that name exists, and the caller then gets null as
    // well. Items are told apart by position alone: the item's centre must lie within the window's
    // rectangle.
    ImGuiWindow* window = ImGui::FindWindowByName("Pomodoro settings");
    if (window == nullptr) return nullptr;
    for (const auto& item : h.items().items()) {
        if (item.caption == caption && window->Rect().Contains(item.centre())) return &item;
    }
    return nullptr;
}

// How many steppers the settings window shows (each has one "−").
std::size_t steppers(Harness& h) {
    ImGuiWindow* window = ImGui::FindWindowByName("Pomodoro settings");
    std::size_t n = 0;
    for (const auto& item : h.items().items()) {
        // The caption is the minus sign U+2212, not the ASCII hyphen, so a search for "-" would
        // count nothing.
        if (item.caption == "\u2212" && window != nullptr && window->Rect().Contains(item.centre())) ++n;
    }
    return n;
}

void open_settings(Harness& h) {
    h.frame();
    h.click("Settings");
    for (int i = 0; i < 4; ++i) h.frame();
}

TEST(Flowtime, WorkCountsUpUntilSkipAndEarnsItsBreak) {
    Harness h(flowtime());
    h.frame();
    tap(h, "Start");
    run_for(h, 6 * 60);
    // A reference into the app, so each expectation below reads the state as it is after the
    // latest step.
    const pomodoro::Pomodoro& p = h.app().pomodoro;
    EXPECT_EQ(p.phase, Phase::Work) << "a flow never runs out";
    EXPECT_EQ(p.worked_secs, 360u);
    EXPECT_EQ(pomodoro::shown_secs(p, FocusStyle::Flowtime), 360u);
    EXPECT_TRUE(h.platform().notices.empty());

    tap(h, "Skip");
    EXPECT_EQ(p.phase, Phase::ShortBreak);
    // 360 / 5 is 72 s, and the next whole minute is 120 s.
    EXPECT_EQ(p.remaining_secs, 120u) << "a fifth of 6 minutes, rounded up to whole minutes";
    EXPECT_EQ(p.completed, 1u);
    EXPECT_EQ(h.sound().new_sounds().size(), 0u) << "Skip plays no chime";

    tap(h, "Start");
    // Exactly the length of the break, so it runs out within this call and work begins again from
    // 0.
    run_for(h, 120);
    EXPECT_EQ(p.phase, Phase::Work);
    EXPECT_EQ(p.worked_secs, 0u);
    // Exactly one, so the end of the break notified and the Skip that led into it did not.
    ASSERT_EQ(h.platform().notifications.size(), 1u);
    EXPECT_EQ(h.platform().notifications[0].first, "Back to Work");
}

TEST(Flowtime, AStoredFlowComesBackWithItsTimeWorkedAndCountsASuspendInFull) {
    settings::Settings s = flowtime();
    s.pomodoro.state = PomodoroState::Running;
    s.pomodoro.worked_secs = 2712;
    Harness h(s);
    h.frame();
    EXPECT_EQ(h.app().pomodoro.worked_secs, 2712u) << "the first frame counts nothing";
    run_for(h, 3);
    EXPECT_EQ(h.app().pomodoro.worked_secs, 2715u);
    // The frame clock counts the time asleep: one frame an hour and a half-second later.
    h.frame(3600.5);
    // Only whole seconds are added: of the 3600.5 s, 3600 count now and 0.5 is carried over, which
    // the next half-second completes.
    EXPECT_EQ(h.app().pomodoro.worked_secs, 2715u + 3600u);
    h.frame(0.5);
    EXPECT_EQ(h.app().pomodoro.worked_secs, 2715u + 3601u) << "the half-second was kept";
    // 2715 + 3601 = 6316: the settings to be stored carry the live count, not the 2712 they were
    // loaded with.
    EXPECT_EQ(h.app().current_settings().pomodoro.worked_secs, 6316u);
    // 6316 s is 105 minutes and 16 seconds; the tooltip drops the seconds.
    EXPECT_EQ(program::tray_tooltip(h.app(), h.platform().wall_time()), "Work, 105 min so far");
}

TEST(Flowtime, TheSettingsWindowSwitchesStylesAndKeepsTheTimeWorked) {
    settings::Settings s;
    s.audio_muted = true;
    s.pomodoro.state = PomodoroState::Running;
    s.pomodoro.remaining_secs = 1100;  // 400 s of a 1500-second work phase done
    Harness h(s, ImVec2(420.0f, 1400.0f));
    open_settings(h);
    ASSERT_NE(in_settings(h, "Pomodoro"), nullptr);
    EXPECT_TRUE(in_settings(h, "Pomodoro")->selected);
    EXPECT_EQ(steppers(h), 4u);

    // Clicked by position, because a caption alone could match an item outside the settings
    // window, as "Pomodoro" does.
    h.click_at(in_settings(h, "Flowtime")->centre());
    h.frame();
    EXPECT_EQ(h.app().focus_style, FocusStyle::Flowtime);
    // The time already spent becomes the time worked: 1500 - 1100 = 400.
    EXPECT_EQ(h.app().pomodoro.worked_secs, 400u);
    EXPECT_EQ(h.app().pomodoro.state, PomodoroState::Running);
    EXPECT_TRUE(in_settings(h, "Flowtime")->selected);
    EXPECT_EQ(steppers(h), 1u) << "a flow has no length to set: only the rounds are left";

    h.click_at(in_settings(h, "Pomodoro")->centre());
    h.frame();
    EXPECT_EQ(h.app().focus_style, FocusStyle::Pomodoro);
    // The same sum backwards, 1500 - 400 = 1100, so going to Flowtime and back neither loses nor
    // gains time.
    EXPECT_EQ(h.app().pomodoro.remaining_secs, 1100u);
    // Switching styles must leave the configured lengths alone, even though their steppers were
    // hidden meanwhile.
    EXPECT_EQ(h.app().pomodoro_configs[0], pomodoro::default_configs()[0]);
}

TEST(FocusSwitches, ReachTheRecordAndQuietSaysWhenTheDesktopCannot) {
    settings::Settings s;
    s.audio_muted = true;
    Harness h(s, ImVec2(420.0f, 1400.0f));
    open_settings(h);
    h.click("Pause other players");
    EXPECT_TRUE(h.app().pause_players);
    h.click("Quiet during work");
    EXPECT_TRUE(h.app().quiet_notifications);
    h.frame();
    EXPECT_EQ(h.items().find_text("Not available on this desktop"), nullptr) << "not known yet";

    // An explicit "no" from the platform, as distinct from the state above, where it had not
    // answered and nothing was shown.
    h.platform().quiet_available = false;
    h.frame();
    h.frame();
    EXPECT_NE(h.items().find_text("Not available on this desktop"), nullptr);
    // This second click turns the switch off. The platform still answers no, so only the switch
    // can make the text go.
    h.click("Quiet during work");
    h.frame();
    EXPECT_EQ(h.items().find_text("Not available on this desktop"), nullptr) << "only while the switch is on";
    // The answer may change while the program runs: with the switch on again, the text must follow
    // the new answer and not the earlier one.
    h.platform().quiet_available = true;
    h.click("Quiet during work");
    h.frame();
    EXPECT_EQ(h.items().find_text("Not available on this desktop"), nullptr);
}

}  // namespace
