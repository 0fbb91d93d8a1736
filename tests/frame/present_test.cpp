// Which frames the window shell draws, and which of their pixels: a frame whose draw data is the
// one drawn last is skipped, and of another only what changed is drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "harness.h"
#include "redraw/picture_memory.h"
#include "stopwatch/stopwatch.h"

using testing_support::Harness;
using testing_support::one_timer_and_alarm_on;

namespace {

// Counts the frames of a harness that the shell would draw, and keeps what the last one changed.
class Screen {
public:
    explicit Screen(Harness& h) {
        h.after_frame = [this] {
            last_ = memory_.replace(*ImGui::GetDrawData());
            if (!last_.none()) ++presents_;
        };
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    // Presents since the last call.
    int take() { return std::exchange(presents_, 0); }
    void forget() { memory_.forget(); }
    // What the last frame changed.
    const redraw::Damage& damage() const { return last_; }

private:
    redraw::PictureMemory memory_;
    int presents_ = 0;
    redraw::Damage last_;
};

// The pixels of a rectangle in points (the harness draws at scale 1), with `margin` more around.
redraw::PixelRect pixels(ImVec2 min, ImVec2 max, int margin = 0) {
    return {static_cast<int>(std::floor(min.x)) - margin, static_cast<int>(std::floor(min.y)) - margin,
            static_cast<int>(std::ceil(max.x)) + margin, static_cast<int>(std::ceil(max.y)) + margin};
}

bool within(const redraw::PixelRect& r, const redraw::PixelRect& area) { return redraw::intersection(r, area) == r; }

// Fails unless the damage is some rectangles, all inside `area`.
void expect_damage_within(const redraw::Damage& d, const redraw::PixelRect& area, const char* what) {
    EXPECT_FALSE(d.whole()) << what;
    EXPECT_FALSE(d.none()) << what;
    for (const redraw::PixelRect& r : d.rects()) {
        EXPECT_TRUE(within(r, area)) << what << ": " << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1
                                     << " is not inside " << area.x0 << "," << area.y0 << " " << area.x1 << ","
                                     << area.y1;
    }
}

TEST(Present, AFrameLikeTheLastIsNotDrawnAgain) {
    for (const std::uint64_t tab : {record::kTimersTab, record::kAlarmsTab, record::kStopwatchTab}) {
        Harness h(one_timer_and_alarm_on(tab));
        Screen screen(h);
        h.frame();
        EXPECT_EQ(screen.take(), 1) << "tab " << tab << ": the first frame is drawn";
        for (int i = 0; i < 3; ++i) h.frame();  // windows settle into their places
        screen.take();
        for (int i = 0; i < 120; ++i) h.frame();
        EXPECT_EQ(screen.take(), 0) << "tab " << tab << ": two seconds at rest draw nothing";
        screen.forget();
        h.frame();
        EXPECT_EQ(screen.take(), 1) << "tab " << tab << ": a forgotten picture is drawn again";
    }
}

// At 60 frames a second the breathing rings (Work) and the ripples (Meditation) take a new picture
// every third frame, the rising motes (Rest) and the camp fire (Exercise) every other frame.
TEST(Present, TheSceneIsDrawnAtItsAnimationsRate) {
    for (const auto& [activity, pictures] : {std::pair{pomodoro::Activity::Work, 10},
                                             std::pair{pomodoro::Activity::Meditation, 10},
                                             std::pair{pomodoro::Activity::Rest, 15},
                                             std::pair{pomodoro::Activity::Exercise, 15}}) {
        settings::Settings s = one_timer_and_alarm_on(record::kPomodoroTab);
        s.pomodoro.activity = activity;
        s.pomodoro.scene = pomodoro::default_scene(activity);
        Harness h(s);
        Screen screen(h);
        h.frame(1.0 / 120.0);  // frame times a quarter of a picture away from its changes
        for (int i = 0; i < 4; ++i) h.frame();
        screen.take();
        for (int i = 0; i < 30; ++i) h.frame();
        EXPECT_EQ(screen.take(), pictures) << static_cast<int>(activity);
    }
}

TEST(Present, ClickHoverAndResizeAreDrawnAtOnce) {
    Harness h(one_timer_and_alarm_on(record::kStopwatchTab));
    Screen screen(h);
    for (int i = 0; i < 4; ++i) h.frame();
    screen.take();

    const ImVec2 start = h.item("Reset")->centre();
    ImGui::GetIO().MousePos = start;
    h.frame();
    EXPECT_EQ(screen.take(), 1) << "the hovered button lights up";
    h.frame();
    EXPECT_EQ(screen.take(), 0);

    h.resize(ImVec2(500.0f, 900.0f));
    h.frame();
    EXPECT_GE(screen.take(), 1) << "a new size is drawn";
    for (int i = 0; i < 3; ++i) h.frame();
    screen.take();
    h.frame();
    EXPECT_EQ(screen.take(), 0);

    h.click("Start");
    EXPECT_GE(screen.take(), 2) << "pressed, then running";
    for (int i = 0; i < 10; ++i) h.frame();
    EXPECT_EQ(screen.take(), 10) << "a running stopwatch shows hundredths: every frame differs";
}

TEST(Present, ARunningTimerIsDrawnOnceASecond) {
    Harness h(one_timer_and_alarm_on(record::kTimersTab));
    Screen screen(h);
    for (int i = 0; i < 3; ++i) h.frame();
    h.click("Start");
    ASSERT_EQ(h.app().timers[0].state, model::TimerState::Running);
    ImGui::GetIO().MousePos = ImVec2(-1.0f, -1.0f);  // the pointer leaves the window
    h.frame(0.25);
    h.frame(0.25);
    screen.take();
    const std::uint32_t before = h.app().timers[0].remaining_secs;
    for (int i = 0; i < 12; ++i) h.frame(0.25);  // three seconds
    EXPECT_EQ(h.app().timers[0].remaining_secs, before - 3);
    EXPECT_EQ(screen.take(), 3) << "the frames in which the countdown changed, and no others";
}

// Only the changed pixels are drawn again: the stopwatch's time, the scene under its animation, a
// button the pointer enters; a window of its own (a dialog) or a new size changes everything.
TEST(Present, WhatChangedIsWhereItChanged) {
    Harness h(one_timer_and_alarm_on(record::kStopwatchTab));
    Screen screen(h);
    for (int i = 0; i < 4; ++i) h.frame();
    EXPECT_TRUE(screen.damage().none());

    h.click("Start");
    ImGui::GetIO().MousePos = ImVec2(-1.0f, -1.0f);
    h.frame();
    for (int i = 0; i < 20; ++i) {
        h.frame();
        const auto* time = h.items().find_text(stopwatch::stopwatch_text(h.app().run.stopwatch.stopwatch_elapsed));
        ASSERT_NE(time, nullptr);
        // The time is centred: its glyphs move as their widths change, within the line it takes.
        const redraw::PixelRect line = pixels(ImVec2(0.0f, time->min.y), ImVec2(420.0f, time->max.y), 2);
        expect_damage_within(screen.damage(), line, "the running stopwatch");
    }

    h.click("Pause");
    ImGui::GetIO().MousePos = ImVec2(-1.0f, -1.0f);
    h.frame();
    h.frame();
    const auto* reset = h.item("Reset");
    ASSERT_NE(reset, nullptr);
    ImGui::GetIO().MousePos = reset->centre();
    h.frame();
    expect_damage_within(screen.damage(), pixels(reset->min, reset->max, 2), "the hovered button");

    // The toolkit shows a new window from its second frame on.
    h.app().open_dialog = record::kCreditsDialog;
    h.frame();
    h.frame();
    EXPECT_TRUE(screen.damage().whole()) << "a dialog opens";
    h.frame();
    h.app().open_dialog = record::kNoDialog;
    h.frame();
    EXPECT_TRUE(screen.damage().whole()) << "a dialog closes";

    h.resize(ImVec2(500.0f, 900.0f));
    h.frame();
    EXPECT_TRUE(screen.damage().whole()) << "a new size";
}

TEST(Present, TheSceneAnimatesWithinItsRectangle) {
    Harness h(one_timer_and_alarm_on(record::kPomodoroTab));
    Screen screen(h);
    for (int i = 0; i < 4; ++i) h.frame();
    const auto* scene = h.item("scene");
    ASSERT_NE(scene, nullptr);
    for (int i = 0; i < 60; ++i) {
        h.frame(0.1);
        if (screen.damage().none()) continue;
        expect_damage_within(screen.damage(), pixels(scene->min, scene->max), "the animation");
    }
    h.click("Start");  // the pressed button, then the countdown in the ring
    ImGui::GetIO().MousePos = ImVec2(-1.0f, -1.0f);
    h.frame();
    for (int i = 0; i < 12; ++i) {
        h.frame(0.25);
        expect_damage_within(screen.damage(), pixels(scene->min, scene->max), "the countdown");
    }
}

}  // namespace
