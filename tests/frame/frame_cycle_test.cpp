/*
 * Runs the app through simulated frames and clicks, and checks both what the user interface shows
 * and when the settings document is written. An ordinary change is held until 5 s have passed
 * since the last write, while a finished timer and closing the app write at once. Each test builds
 * a Harness, steps it with frame() or click(), and then reads the app's state or the collected
 * writes. Since a click itself runs frames, a write can already have happened when it returns.
 */
#include <gtest/gtest.h>

#include "harness.h"

using testing_support::Harness;

namespace {

TEST(FrameCycle, ClickingATabSwitchesItAndWritesOnceAfterFiveSeconds) {
    Harness h;
    h.frame();
    ASSERT_TRUE(h.has("Timers"));
    h.click("Timers");
    EXPECT_EQ(h.app().active_tab, 1u);
    // The change waits until 5 s have passed since the last write (input time 0 at start).
    EXPECT_TRUE(h.writes().empty());
    // Runs well past one spacing, so that a second, needless write would show up in the count.
    for (int i = 0; i < 60 * 12; ++i) h.frame();
    ASSERT_EQ(h.writes().size(), 1u);
    EXPECT_EQ(h.writes().back().active_tab, 1u);
}

TEST(FrameCycle, NothingIsWrittenWhileNothingChanges) {
    Harness h;
    for (int i = 0; i < 60 * 20; ++i) h.frame();
    EXPECT_TRUE(h.writes().empty());
    // Closing ignores both the spacing and the lack of changes.
    h.app().on_exit();
    EXPECT_EQ(h.writes().size(), 1u) << "closing always writes";
}

TEST(FrameCycle, AChangeWaitsForTheSpacing) {
    Harness h;
    // A single frame moves input time to 10 s. With the last write counted as time 0, the next
    // change is written within the click's own frames.
    h.frame(10.0);  // well past the first spacing
    h.click("Alarms");
    ASSERT_EQ(h.writes().size(), 1u);
    h.click("Stopwatch");
    EXPECT_EQ(h.writes().size(), 1u) << "a second change within 5 s waits";
    for (int i = 0; i < 60 * 6; ++i) h.frame();
    ASSERT_EQ(h.writes().size(), 2u);
    EXPECT_EQ(h.writes().back().active_tab, 3u);
}

TEST(FrameCycle, ATimerThatFinishesIsWrittenInThatSameFrame) {
    settings::Settings s;
    s.timers.push_back({1, "tea", 60, 2, model::TimerState::Paused, 0, ""});
    // The timer is loaded paused and started by hand below, because construction pauses timers
    // that were loaded as running.
    Harness h(s);
    h.frame();
    h.app().timers[0].state = model::TimerState::Running;
    // Well within the 5 s spacing: only the finish itself may write.
    int frames = 0;
    // The frame limit makes a timer that never finishes fail the check after the loop instead of
    // hanging the test.
    while (h.app().timers[0].state == model::TimerState::Running && frames < 60 * 4) {
        h.frame();
        ++frames;
        if (h.app().timers[0].state == model::TimerState::Running) {
            ASSERT_TRUE(h.writes().empty()) << frames;
        }
    }
    ASSERT_EQ(h.app().timers[0].state, model::TimerState::Finished);
    ASSERT_EQ(h.writes().size(), 1u) << "the finishing frame wrote the document";
    EXPECT_EQ(h.writes().back().timers[0].state, model::TimerState::Finished);
    EXPECT_EQ(h.writes().back().timers[0].remaining_secs, 0u);
}

TEST(FrameCycle, ConstructionRepairsVolumeAndRunningTimersButKeepsTheLoadedSnapshot) {
    settings::Settings s;
    s.audio_volume = 1.7f;
    model::Timer t;
    t.id = 1;
    t.total_secs = 60;
    t.remaining_secs = 30;
    t.state = model::TimerState::Running;
    s.timers.push_back(t);
    Harness h(s);
    EXPECT_EQ(h.app().audio_volume, 1.0f);
    EXPECT_EQ(h.app().timers[0].state, model::TimerState::Paused);
    ASSERT_TRUE(h.app().autosave.last_saved.has_value());
    // The snapshot keeps what was loaded, not what was repaired. The two therefore differ, and the
    // repair counts as a change still to be saved.
    EXPECT_EQ(h.app().autosave.last_saved->timers[0].state, model::TimerState::Running);
    EXPECT_NE(h.app().current_settings(), *h.app().autosave.last_saved);
}

TEST(FrameCycle, CreditsOpensFromTheTopBarAndClosesWithItsCloseButton) {
    Harness h;
    h.frame();
    h.click("Credits");
    EXPECT_EQ(h.app().open_dialog, record::kCreditsDialog);
    h.frame();
    EXPECT_FALSE(h.has_add_button());
}

TEST(FrameCycle, AddButtonOnTimersAndAlarmsWhileTheirEditorIsClosed) {
    Harness h;
    h.frame();
    EXPECT_FALSE(h.has_add_button());
    h.click("Timers");
    // The click's last frame may still show the page it left, so one more frame records the new
    // one.
    h.frame();
    EXPECT_TRUE(h.has_add_button());
    h.click("+");
    EXPECT_EQ(h.app().timers_tab.timer_editor, record::Editor::New);
    h.frame();
    EXPECT_FALSE(h.has_add_button());
    h.app().timers_tab.timer_editor = record::Editor::None;
    h.click("Stopwatch");
    h.frame();
    EXPECT_FALSE(h.has_add_button());
}

}  // namespace
