// Which frames the window shell draws: a frame whose draw data is the one drawn last is skipped.
#include <gtest/gtest.h>

#include <string>

#include "app/picture_memory.h"
#include "harness.h"

using testing_support::Harness;

namespace {

// Counts the frames of a harness that the shell would draw.
class Screen {
public:
    explicit Screen(Harness& h) {
        h.after_frame = [this] {
            if (memory_.replace(*ImGui::GetDrawData())) ++presents_;
        };
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    // Presents since the last call.
    int take() { return std::exchange(presents_, 0); }
    void forget() { memory_.forget(); }

private:
    app::PictureMemory memory_;
    int presents_ = 0;
};

settings::Settings on_tab(std::uint64_t tab) {
    settings::Settings s;
    s.active_tab = tab;
    s.timers.push_back(model::Timer{.id = 1,
                                    .label = "Tea",
                                    .total_secs = 300,
                                    .remaining_secs = 300,
                                    .state = model::TimerState::Idle,
                                    .created_at = 1736164800});
    s.next_timer_id = 2;
    s.alarms.push_back(
        model::Alarm{.id = 1, .hour = 7, .minute = 30, .days = {}, .enabled = false, .label = "", .vibrate = false});
    s.next_alarm_id = 2;
    return s;
}

TEST(Present, AFrameLikeTheLastIsNotDrawnAgain) {
    for (const std::uint64_t tab : {record::kTimersTab, record::kAlarmsTab, record::kStopwatchTab}) {
        Harness h(on_tab(tab));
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

TEST(Present, TheAnimatedSceneIsDrawnEveryFrame) {
    Harness h(on_tab(record::kPomodoroTab));
    Screen screen(h);
    for (int i = 0; i < 4; ++i) h.frame();
    screen.take();
    for (int i = 0; i < 30; ++i) h.frame();
    EXPECT_EQ(screen.take(), 30);
}

TEST(Present, ClickHoverAndResizeAreDrawnAtOnce) {
    Harness h(on_tab(record::kStopwatchTab));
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
    Harness h(on_tab(record::kTimersTab));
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

}  // namespace
