// What a frame asks for next: nothing while nothing changes, the moment of the clocks' next
// change, and the display's next tick only while something moves on screen.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "harness.h"
#include "redraw/picture_memory.h"

using testing_support::Harness;
using testing_support::one_timer_and_alarm_on;

namespace {

// What one frame asked for.
struct Asked {
    // Counted for one frame, as the difference between two readings of the platform's running
    // total.
    int animation_frames = 0;  // requests for the display's next tick
    std::optional<double> at;  // the moment asked for, as input time
};

// Runs one frame `dt` after the last and tells what it asked for, and whether its picture differs
// from the frame before.
class Frames {
public:
    // The hook runs inside each harness frame, while ImGui's draw data for it is there to read.
    // Replacing the remembered picture also reports what differs from it, so a result of none
    // means the frame looked the same. The hook holds this object's address, so no frame may run
    // on the harness once this object is gone.
    explicit Frames(Harness& h) : h_(h) {
        h_.after_frame = [this] { changed_ = !memory_.replace(*ImGui::GetDrawData()).none(); };
    }
    // A copy would share the harness while the hook went on updating the original's flag.
    Frames(const Frames&) = delete;
    Frames& operator=(const Frames&) = delete;

    Asked run(double dt = 1.0 / 60.0) {
        // The platform's count keeps growing over the life of the harness, so the value before the
        // frame is needed to single out this frame's requests.
        const int before = h_.platform().repaints;
        h_.frame(dt);
        return {h_.platform().repaints - before, h_.platform().frame_at};
    }
    bool changed() const { return changed_; }
    // Past the autosave's spacing, with the pointer out of the window and the layout settled.
    void rest() {
        // A pointer left over a button or label would keep hover effects or a tooltip on screen,
        // and those ask for frames of their own.
        ImGui::GetIO().MousePos = ImVec2(-1.0f, -1.0f);
        for (int i = 0; i < 4; ++i) run();
        // Longer than the autosave's five seconds, so that its pending look for changes falls due
        // here and does not show up as a moment in the caller's measurement.
        run(6.0);
        // One ordinary frame after the long step, so the caller's next run is compared with a
        // settled picture.
        run();
    }

private:
    Harness& h_;
    redraw::PictureMemory memory_;
    bool changed_ = false;
};

TEST(NextFrame, AFrameWithNothingChangingAsksForNone) {
    struct Case {
        std::uint64_t tab;
        std::uint8_t dialog;
        bool editor;  // the tab's New timer or New alarm editor is open
    };
    const Case cases[] = {
        {record::kTimersTab, record::kNoDialog, false},    {record::kAlarmsTab, record::kNoDialog, false},
        {record::kStopwatchTab, record::kNoDialog, false}, {record::kTimersTab, record::kNoDialog, true},
        {record::kAlarmsTab, record::kNoDialog, true},     {record::kStopwatchTab, record::kCreditsDialog, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << ", dialog " << int{c.dialog} << ", editor " << c.editor);
        Harness h(one_timer_and_alarm_on(c.tab));
        h.app().open_dialog = c.dialog;
        if (c.editor) h.app().timers_tab.timer_editor = h.app().alarms_tab.alarm_editor = record::Editor::New;
        Frames frames(h);
        frames.rest();
        const Asked asked = frames.run();
        EXPECT_EQ(asked.animation_frames, 0);
        EXPECT_FALSE(asked.at.has_value()) << "at " << *asked.at << ", now " << h.platform().now;
        EXPECT_FALSE(frames.changed());
    }
}

TEST(NextFrame, ARunningCountdownAsksOnlyForTheFrameInWhichItsSecondTurns) {
    Harness h(one_timer_and_alarm_on(record::kTimersTab));
    Frames frames(h);
    frames.rest();
    h.click("Start");
    ASSERT_EQ(h.app().timers[0].state, model::TimerState::Running);
    ImGui::GetIO().MousePos = ImVec2(-1.0f, -1.0f);
    // Two steps of 0.3 s move the clock off the click, so the loop starts partway through a second
    // and not at its edge.
    frames.run(0.3);
    frames.run(0.3);  // into the second
    for (int second = 0; second < 3; ++second) {
        SCOPED_TRACE(second);
        const Asked asked = frames.run(0.05);
        EXPECT_EQ(asked.animation_frames, 0) << "nothing moves between seconds";
        ASSERT_TRUE(asked.at.has_value());
        // The request is an input time, so the wait is what remains after taking off the
        // platform's present time. A countdown turns once a second, which bounds it by 1.
        const double ahead = *asked.at - h.platform().now;
        ASSERT_GT(ahead, 0.0);
        ASSERT_LE(ahead, 1.0);
        const std::uint32_t shown = h.app().timers[0].remaining_secs;
        // With less than 0.02 s left there is no room for a frame 0.01 s before the moment, so
        // that check is left out for this round.
        if (ahead > 0.02) {
            frames.run(ahead - 0.01);
            EXPECT_EQ(h.app().timers[0].remaining_secs, shown) << "just before the moment";
            EXPECT_FALSE(frames.changed());
        }
        // The request still comes from the first frame of this round, so this step covers what is
        // left of it. With 0.35 s ahead, the frame before ran 0.34 s and this one runs the last
        // 0.01 s.
        frames.run(*asked.at - h.platform().now);
        EXPECT_EQ(h.app().timers[0].remaining_secs, shown - 1) << "the second turned at the moment asked for";
        EXPECT_TRUE(frames.changed());
    }
    // Paused, the card asks for nothing more (after the autosave's next look).
    h.click("Pause");
    // Pausing changes the record, which makes an autosave look due. Resting past it leaves the
    // card as the one thing that could still ask.
    frames.rest();
    EXPECT_FALSE(frames.run().at.has_value());
}

TEST(NextFrame, WhatMovesOnScreenAsksForTheNextTick) {
    {
        SCOPED_TRACE("the default scene, which takes 20 pictures a second");
        Harness h(one_timer_and_alarm_on(record::kPomodoroTab));
        Frames frames(h);
        frames.rest();
        const Asked asked = frames.run();
        EXPECT_EQ(asked.animation_frames, 0);
        ASSERT_TRUE(asked.at.has_value());
        const double ahead = *asked.at - h.platform().now;
        EXPECT_GT(ahead, 0.0);
        EXPECT_LE(ahead, 1.0 / 20.0 + 1e-9);
        frames.run(*asked.at - h.platform().now);
        EXPECT_TRUE(frames.changed()) << "its next picture at the moment asked for";
    }
    {
        SCOPED_TRACE("the camp fire, 30 pictures a second");
        settings::Settings s = one_timer_and_alarm_on(record::kPomodoroTab);
        s.pomodoro.scene = pomodoro::SceneId::Fire;
        Harness h(std::move(s));
        Frames frames(h);
        frames.rest();
        const Asked asked = frames.run();
        EXPECT_EQ(asked.animation_frames, 0);
        ASSERT_TRUE(asked.at.has_value());
        EXPECT_LE(*asked.at - h.platform().now, 1.0 / 30.0 + 1e-9);
        frames.run(*asked.at - h.platform().now);
        EXPECT_TRUE(frames.changed());
    }
    {
        SCOPED_TRACE("a running stopwatch, where it is shown");
        Harness h(one_timer_and_alarm_on(record::kStopwatchTab));
        Frames frames(h);
        frames.rest();
        h.click("Start");
        frames.rest();
        EXPECT_EQ(frames.run().animation_frames, 1);
        EXPECT_TRUE(frames.changed());
        h.click("Timers");
        frames.rest();
        const Asked elsewhere = frames.run();
        EXPECT_EQ(elsewhere.animation_frames, 0);
        EXPECT_FALSE(elsewhere.at.has_value()) << "its time is not shown on the Timers tab";
        EXPECT_TRUE(h.app().run.stopwatch.stopwatch_running);
    }
}

// A scene that does not move asks for no frame of its own, and its picture stays what it was
// however much time passes: as the user chose ("Never", "While running" with the cycle idle or
// paused) or because the desktop asks for stillness (its settings portal or its XSETTINGS), for
// the slow scenes and the camp fire alike. While the cycle runs, only its whole seconds come.
TEST(NextFrame, AStillSceneAsksForNoFrames) {
    using pomodoro::PomodoroState;
    using pomodoro::SceneAnimation;
    struct Case {
        const char* what;
        SceneAnimation choice;
        PomodoroState state;
        std::optional<bool> portal_animations;
        std::optional<bool> xsettings_animations;
    };
    const Case cases[] = {
        {"Never", SceneAnimation::Never, PomodoroState::Idle, std::nullopt, std::nullopt},
        {"Never, running", SceneAnimation::Never, PomodoroState::Running, std::nullopt, std::nullopt},
        {"While running, idle", SceneAnimation::WhileRunning, PomodoroState::Idle, std::nullopt, std::nullopt},
        {"While running, paused", SceneAnimation::WhileRunning, PomodoroState::Paused, std::nullopt, std::nullopt},
        {"the portal says no", SceneAnimation::Always, PomodoroState::Idle, false, std::nullopt},
        {"the XSETTING says no", SceneAnimation::Always, PomodoroState::Idle, std::nullopt, false},
        {"one says yes, the other no", SceneAnimation::Always, PomodoroState::Running, true, false},
    };
    for (const pomodoro::SceneId scene : {pomodoro::SceneId::Visualizer, pomodoro::SceneId::Fire}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << pomodoro::display_name(scene));
            settings::Settings s = one_timer_and_alarm_on(record::kPomodoroTab);
            s.alarms.clear();  // no alarm minute to wait for
            s.pomodoro.scene = scene;
            s.pomodoro.state = c.state;
            s.scene_animation = c.choice;
            Harness h(std::move(s));
            h.app().run.portal_animations = c.portal_animations;
            h.app().run.xsettings_animations = c.xsettings_animations;
            Frames frames(h);
            frames.rest();
            for (const double dt : {0.25, 0.5, 0.75}) {
                const Asked asked = frames.run(dt);
                EXPECT_EQ(asked.animation_frames, 0);
                if (c.state == PomodoroState::Running) {
                    ASSERT_TRUE(asked.at.has_value());
                    EXPECT_GT(*asked.at - h.platform().now, 0.05) << "only the next whole second";
                } else {
                    EXPECT_FALSE(asked.at.has_value()) << "at " << *asked.at << ", now " << h.platform().now;
                    EXPECT_FALSE(frames.changed()) << "the picture stands";
                }
            }
        }
    }
}

// The desktop's wish applies at once, and "While running" follows the cycle: the scene stops
// where it stands and moves on once allowed.
TEST(NextFrame, AStillSceneMovesAgainOnceAllowed) {
    settings::Settings s = one_timer_and_alarm_on(record::kPomodoroTab);
    s.alarms.clear();
    s.scene_animation = pomodoro::SceneAnimation::WhileRunning;
    Harness h(std::move(s));
    Frames frames(h);
    frames.rest();
    EXPECT_FALSE(frames.run().at.has_value()) << "idle: still";
    h.click("Start");
    frames.run();
    Asked asked = frames.run(0.01);
    ASSERT_TRUE(asked.at.has_value());
    EXPECT_LE(*asked.at - h.platform().now, 1.0 / 20.0 + 1e-9) << "running: the scene's next picture";

    h.app().run.portal_animations = false;
    frames.run();
    asked = frames.run(0.01);
    ASSERT_TRUE(asked.at.has_value());
    EXPECT_GT(*asked.at - h.platform().now, 1.0 / 20.0) << "the desktop asks for stillness: the next second only";
    h.app().run.portal_animations = true;
    frames.run();
    asked = frames.run(0.01);
    ASSERT_TRUE(asked.at.has_value());
    EXPECT_LE(*asked.at - h.platform().now, 1.0 / 20.0 + 1e-9) << "and moves again";
}

// A click on a scene that stands still still shows its pulse, which asks for the frames it grows
// in; while the desktop asks for stillness there is none (the click's sound still plays).
TEST(NextFrame, AClickOnAStillSceneGrowsItsPulse) {
    for (const bool desktop_still : {false, true}) {
        SCOPED_TRACE(desktop_still ? "the desktop asks for stillness" : "Never");
        settings::Settings s = one_timer_and_alarm_on(record::kPomodoroTab);
        s.alarms.clear();
        s.audio_muted = true;
        s.scene_animation = desktop_still ? pomodoro::SceneAnimation::Always : pomodoro::SceneAnimation::Never;
        Harness h(std::move(s));
        if (desktop_still) h.app().run.xsettings_animations = false;
        Frames frames(h);
        frames.rest();
        h.click("scene");
        const Asked asked = frames.run();
        EXPECT_EQ(asked.animation_frames, desktop_still ? 0 : 1);
        frames.run(1.0);  // the pulse is over
        frames.rest();
        EXPECT_EQ(frames.run().animation_frames, 0);
    }
}

// The bar of a deleted timer shows for its seconds without a frame at every tick, and goes in a
// frame that comes when they are up.
TEST(NextFrame, TheUndoBarAsksForTheFrameInWhichItGoes) {
    Harness h(one_timer_and_alarm_on(record::kTimersTab));
    Frames frames(h);
    frames.rest();
    h.click("X");
    ImGui::GetIO().MousePos = ImVec2(-1.0f, -1.0f);
    ASSERT_TRUE(h.app().timers_tab.deleted_timer.has_value());
    const double until = h.app().timers_tab.deleted_timer->until;
    Asked asked = frames.run();
    for (int i = 0; i < 3; ++i) asked = frames.run();  // the layout settles
    ASSERT_NE(h.items().find_text("\u201CTea\u201D deleted"), nullptr);
    while (h.platform().now + 0.5 < until) {
        EXPECT_EQ(asked.animation_frames, 0);
        ASSERT_TRUE(asked.at.has_value());
        EXPECT_LE(*asked.at, until + 1e-9);
        asked = frames.run(0.5);
        EXPECT_NE(h.items().find_text("\u201CTea\u201D deleted"), nullptr);
    }
    ASSERT_TRUE(asked.at.has_value());
    EXPECT_DOUBLE_EQ(*asked.at, until);
    frames.run(until - h.platform().now);
    EXPECT_EQ(h.items().find_text("\u201CTea\u201D deleted"), nullptr) << "gone in the frame asked for";
    EXPECT_TRUE(frames.changed());
    frames.rest();
    EXPECT_FALSE(frames.run().at.has_value());
}

// A long label's tooltip is measured in a hidden frame: the frame that shows it follows at once.
TEST(NextFrame, ATooltipThatAppearsAsksForTheFrameThatShowsIt) {
    settings::Settings s = one_timer_and_alarm_on(record::kTimersTab);
    s.timers[0].label = "A label long enough to be cut with an ellipsis at the end of the timer card's first line";
    Harness h(s);
    Frames frames(h);
    frames.rest();
    // Points into the list of texts recorded for the latest frame, so its position is read before
    // the next frame is run.
    const ui::kit::Recorder::Text* shown = nullptr;
    for (const auto& t : h.items().texts()) {
        // Matched by its beginning because the drawn text is cut short and no longer equals the
        // label.
        if (t.text.starts_with("A label")) shown = &t;
    }
    ASSERT_NE(shown, nullptr);
    // Five pixels in from the left edge and halfway down the line, which is inside the text
    // whatever the length it was cut to.
    ImGui::GetIO().MousePos = ImVec2(shown->min.x + 5.0f, (shown->min.y + shown->max.y) * 0.5f);
    const Asked appeared = frames.run();
    EXPECT_GE(appeared.animation_frames, 1) << "the tooltip's hidden frame asks for the next";
    const Asked showing = frames.run();
    EXPECT_TRUE(frames.changed()) << "the tooltip shows";
    // Once the tooltip is visible nothing moves any more, so a pointer at rest on a label must not
    // keep frames coming.
    EXPECT_EQ(showing.animation_frames, 0);
    EXPECT_FALSE(showing.at.has_value());
}

TEST(NextFrame, AFieldBeingEditedAsksForTheFramesInWhichItsCaretBlinks) {
    Harness h(one_timer_and_alarm_on(record::kTimersTab));
    Frames frames(h);
    frames.rest();
    h.click("+");
    // Lets the newly opened editor settle, so that the click on the field lands where the field
    // was drawn.
    for (int i = 0; i < 3; ++i) frames.run();
    h.click("Label (optional)");
    ImGui::GetIO().MousePos = ImVec2(-1.0f, -1.0f);
    frames.rest();
    // Four turns cover the caret going off and coming on twice each, starting from either state.
    for (int blink = 0; blink < 4; ++blink) {
        SCOPED_TRACE(blink);
        const Asked asked = frames.run(0.01);
        EXPECT_EQ(asked.animation_frames, 0);
        ASSERT_TRUE(asked.at.has_value());
        const double ahead = *asked.at - h.platform().now;
        ASSERT_GT(ahead, 0.0);
        // ImGui's caret goes through its on and off parts in a cycle of 1.2 s, so the next turn
        // cannot be further off than that.
        ASSERT_LE(ahead, 1.2);
        frames.run(ahead - 0.005);
        EXPECT_FALSE(frames.changed()) << "just before the moment";
        // Covers the last 0.005 s up to the moment asked for in the first frame of this round.
        frames.run(*asked.at - h.platform().now);
        EXPECT_TRUE(frames.changed()) << "the caret turned on or off";
    }
    h.press(ImGuiKey_Escape);
    h.press(ImGuiKey_Escape);
    frames.rest();
    EXPECT_FALSE(frames.run().at.has_value()) << "no caret, no blinking";
}

}  // namespace
