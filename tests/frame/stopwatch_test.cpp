/*
 * Drives the stopwatch screen through its buttons in a harness and checks the state behind them,
 * their layout and that nothing is written to the settings. A frame has to be drawn before a
 * button can be found or clicked, and the seconds given to a frame are what moves the time on.
 */
#include <gtest/gtest.h>

#include "harness.h"

namespace {

using testing_support::Harness;

settings::Settings stopwatch_tab() {
    settings::Settings s;
    s.active_tab = 3;
    return s;
}

TEST(StopwatchView, StartsStoppedWithLapDisabledAndButtonsFillingTheRow) {
    Harness h(stopwatch_tab());
    h.frame();
    h.frame();
    const auto* start = h.item("Start");
    const auto* lap = h.item("Lap");
    const auto* reset = h.item("Reset");
    ASSERT_TRUE(start && lap && reset);
    EXPECT_FALSE(lap->enabled);
    EXPECT_TRUE(reset->enabled);
    EXPECT_FALSE(h.has_add_button()) << "no add button on the Stopwatch tab";
    // Content 420 - 2 x 16 wide: three equal buttons and two 10-point gaps.
    const float w = (420.0f - 32.0f - 20.0f) / 3.0f;
    // The width comes to 368 / 3, about 122.67 points; with the two gaps the row spans exactly
    // from 16 to 404.
    for (const auto* b : {start, lap, reset}) {
        EXPECT_FLOAT_EQ(b->max.x - b->min.x, w);
        EXPECT_FLOAT_EQ(b->max.y - b->min.y, 48.0f);
        EXPECT_FLOAT_EQ(b->min.y, start->min.y);
    }
    EXPECT_FLOAT_EQ(start->min.x, 16.0f);
    EXPECT_FLOAT_EQ(lap->min.x - start->max.x, 10.0f);
    EXPECT_FLOAT_EQ(reset->min.x - lap->max.x, 10.0f);
    EXPECT_FLOAT_EQ(reset->max.x, 420.0f - 16.0f);

    // A disabled Lap ignores clicks.
    h.click("Lap");
    EXPECT_TRUE(h.app().run.stopwatch.laps.empty());
}

TEST(StopwatchView, StartLapPauseLapResetThroughTheButtons) {
    Harness h(stopwatch_tab());
    h.frame();
    h.frame();
    h.click("Start");
    EXPECT_TRUE(h.app().run.stopwatch.stopwatch_running);
    // Lap is enabled in the very frame of the click, before any time has passed.
    EXPECT_TRUE(h.item("Lap")->enabled);
    h.frame();
    EXPECT_TRUE(h.has("Pause"));
    for (int i = 0; i < 30; ++i) h.frame(0.1);
    h.click("Lap");
    ASSERT_EQ(h.app().run.stopwatch.laps.size(), 1u);
    // Thirty frames of 0.1 s make about 3 s. The bound is lower because 0.1 has no exact binary
    // form and the sum may fall just short.
    EXPECT_GT(h.app().run.stopwatch.laps[0].split_secs, 2.9);
    h.click("Pause");
    EXPECT_FALSE(h.app().run.stopwatch.stopwatch_running);
    const double stopped = h.app().run.stopwatch.stopwatch_elapsed;
    h.frame(5.0);
    // Compared exactly: while paused, even a five-second frame must leave the value untouched.
    EXPECT_EQ(h.app().run.stopwatch.stopwatch_elapsed, stopped);
    EXPECT_FALSE(h.item("Lap")->enabled) << "laps only while running";
    h.click("Lap");
    EXPECT_EQ(h.app().run.stopwatch.laps.size(), 1u);
    h.click("Start");
    h.frame(1.0);
    h.click("Lap");
    ASSERT_EQ(h.app().run.stopwatch.laps.size(), 2u);
    EXPECT_GT(h.app().run.stopwatch.laps[1].split_secs, 0.9);

    h.click("Reset");
    EXPECT_TRUE(h.app().run.stopwatch.laps.empty());
    EXPECT_EQ(h.app().run.stopwatch.stopwatch_elapsed, 0.0);
    EXPECT_FALSE(h.app().run.stopwatch.stopwatch_running);
    h.frame();
    EXPECT_FALSE(h.item("Lap")->enabled);
    EXPECT_TRUE(h.writes().empty()) << "the stopwatch is never saved";
}

TEST(StopwatchView, TimeStartsATenthOfTheHeightDownAtMostOneHundredTwenty) {
    // The buttons follow the time at a fixed distance, so their position shows where it starts.
    Harness tall(stopwatch_tab(), ImVec2(420.0f, 2000.0f));
    tall.frame();
    Harness short_window(stopwatch_tab(), ImVec2(420.0f, 600.0f));
    short_window.frame();
    const float content_top = 64.0f + 12.0f;  // top bar and the content frame's margin
    const float content_height = 600.0f - 64.0f - 60.0f - 24.0f;
    const float tall_offset = tall.item("Start")->min.y - content_top;
    const float short_offset = short_window.item("Start")->min.y - content_top;
    // Tall: 2000 - 148 leaves 1852, a tenth of which is 185.2, cut to 120. Short: 600 - 148 leaves
    // 452, which gives 45.2. The expected difference is 74.8, and the fixed distance from the time
    // to the buttons cancels out.
    EXPECT_FLOAT_EQ(tall_offset - short_offset, 120.0f - 0.1f * content_height);
}

}  // namespace
