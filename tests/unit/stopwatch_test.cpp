/*
 * Checks how a stopwatch's time is written and how free functions change one plain Stopwatch
 * object. Time comes in as seconds passed to advance_stopwatch, so the tests need no clock.
 * Toggling starts or pauses the count, and a lap is measured from the one before it in the
 * object's own list.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "stopwatch/stopwatch.h"

namespace {

using stopwatch::Stopwatch;

// Hundredths are cut, not rounded, so 59.999 stays at 00:59.99. Minutes are not folded into hours:
// 6000 s reads 100:00.00. Negative values and NaN read as zero.
TEST(StopwatchText, Table) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "00:00.00"},      {1.5, "00:01.50"},       {59.999, "00:59.99"},
        {61.25, "01:01.25"},    {3600.0, "60:00.00"},    {6000.0, "100:00.00"},
        {0.009, "00:00.00"},    {119.995, "01:59.99"},   {-5.0, "00:00.00"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00.00"},
    };
    for (const auto& [secs, text] : cases) EXPECT_EQ(stopwatch::stopwatch_text(secs), text) << secs;
}

TEST(StopwatchText, ExtremeValuesStayWellFormed) {
    for (double secs : {1e30, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max()}) {
        const std::string text = stopwatch::stopwatch_text(secs);
        const auto colon = text.find(':');
        ASSERT_NE(colon, std::string::npos) << secs;
        EXPECT_EQ(text.size() - colon, 6u) << text;  // ":SS.hh"
        EXPECT_EQ(text[colon + 3], '.') << text;
    }
}

TEST(StopwatchOps, LapEnabledAtOnceAfterStartAndAdvanceOnlyWhileRunning) {
    Stopwatch sw;
    EXPECT_FALSE(stopwatch::lap_enabled(sw));
    stopwatch::advance_stopwatch(sw, 1.0);
    EXPECT_EQ(sw.stopwatch_elapsed, 0.0);

    stopwatch::toggle_stopwatch(sw);
    EXPECT_TRUE(sw.stopwatch_running);
    EXPECT_TRUE(stopwatch::lap_enabled(sw));

    stopwatch::advance_stopwatch(sw, 0.016);
    stopwatch::advance_stopwatch(sw, -3.0);  // never backwards
    stopwatch::advance_stopwatch(sw, 10.0);  // a stall counts in full
    EXPECT_DOUBLE_EQ(sw.stopwatch_elapsed, 10.016);

    stopwatch::toggle_stopwatch(sw);
    stopwatch::advance_stopwatch(sw, 5.0);
    EXPECT_DOUBLE_EQ(sw.stopwatch_elapsed, 10.016);
    EXPECT_FALSE(stopwatch::lap_enabled(sw)) << "a paused stopwatch takes no laps, whatever time it shows";
}

TEST(StopwatchOps, LapsSplitTheRunningTime) {
    Stopwatch sw;
    stopwatch::toggle_stopwatch(sw);
    stopwatch::advance_stopwatch(sw, 2.5);
    stopwatch::take_lap(sw);
    stopwatch::advance_stopwatch(sw, 1.0);
    stopwatch::take_lap(sw);
    stopwatch::take_lap(sw);

    // Each split is the elapsed time less that of the lap before: 2.5 - 0, 3.5 - 2.5, then 3.5 -
    // 3.5 = 0 for two laps at one instant.
    const std::vector<model::Lap> expected = {{2.5, 2.5}, {1.0, 3.5}, {0.0, 3.5}};
    EXPECT_EQ(sw.laps, expected);
}

TEST(StopwatchOps, SplitNeverNegative) {
    Stopwatch sw;
    // A lap is put in by hand ahead of the elapsed time: 3.0 - 5.0 would give -2, and the split is
    // held at 0. The stopwatch is not running, so take_lap does not itself ask lap_enabled.
    sw.laps.push_back({5.0, 5.0});
    sw.stopwatch_elapsed = 3.0;
    stopwatch::take_lap(sw);
    EXPECT_EQ(sw.laps.back().split_secs, 0.0);
    EXPECT_EQ(sw.laps.back().elapsed_secs, 3.0);
}

TEST(StopwatchOps, ResetWhileRunningClearsEverything) {
    Stopwatch sw;
    stopwatch::toggle_stopwatch(sw);
    stopwatch::advance_stopwatch(sw, 4.0);
    stopwatch::take_lap(sw);
    stopwatch::reset_stopwatch(sw);
    EXPECT_FALSE(sw.stopwatch_running);
    EXPECT_EQ(sw.stopwatch_elapsed, 0.0);
    EXPECT_TRUE(sw.laps.empty());
    EXPECT_FALSE(stopwatch::lap_enabled(sw));
}

}  // namespace
