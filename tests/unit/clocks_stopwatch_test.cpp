/*
 * Checks the stopwatch's text and its state changes. Time is added by explicit calls, so no test
 * waits for a real clock; the running flag decides whether such a call counts and whether a lap
 * may be taken.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "clocks/stopwatch.h"

namespace {

using clocks::Stopwatch;

// Hundredths are cut, not rounded, so 59.999 shows 59.99 and never 60.00. Minutes run past 59 and
// past two digits because there is no hours field. Negative and NaN input read as zero.
TEST(StopwatchText, Table) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "00:00.00"},      {1.5, "00:01.50"},       {59.999, "00:59.99"},
        {61.25, "01:01.25"},    {3600.0, "60:00.00"},    {6000.0, "100:00.00"},
        {0.009, "00:00.00"},    {119.995, "01:59.99"},   {-5.0, "00:00.00"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00.00"},
    };
    for (const auto& [secs, text] : cases) EXPECT_EQ(clocks::stopwatch_text(secs), text) << secs;
}

TEST(StopwatchText, ExtremeValuesStayWellFormed) {
    // These exceed any integer type, so the test checks the shape of the text and leaves the
    // minutes open.
    for (double secs : {1e30, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max()}) {
        const std::string text = clocks::stopwatch_text(secs);
        const auto colon = text.find(':');
        ASSERT_NE(colon, std::string::npos) << secs;
        EXPECT_EQ(text.size() - colon, 6u) << text;  // ":SS.hh"
        EXPECT_EQ(text[colon + 3], '.') << text;
    }
}

TEST(StopwatchOps, LapEnabledAtOnceAfterStartAndAdvanceOnlyWhileRunning) {
    Stopwatch sw;
    EXPECT_FALSE(clocks::lap_enabled(sw));
    clocks::advance_stopwatch(sw, 1.0);
    EXPECT_EQ(sw.stopwatch_elapsed, 0.0);

    clocks::toggle_stopwatch(sw);
    EXPECT_TRUE(sw.stopwatch_running);
    EXPECT_TRUE(clocks::lap_enabled(sw));

    clocks::advance_stopwatch(sw, 0.016);
    clocks::advance_stopwatch(sw, -3.0);  // never backwards
    clocks::advance_stopwatch(sw, 10.0);  // a stall counts in full
    EXPECT_DOUBLE_EQ(sw.stopwatch_elapsed, 10.016);

    clocks::toggle_stopwatch(sw);
    clocks::advance_stopwatch(sw, 5.0);
    EXPECT_DOUBLE_EQ(sw.stopwatch_elapsed, 10.016);
    EXPECT_FALSE(clocks::lap_enabled(sw)) << "a paused stopwatch takes no laps, whatever time it shows";
}

// A split is the elapsed time minus that of the previous lap: 2.5 - 0, then 3.5 - 2.5. The third
// lap falls at the same instant and is still recorded, with a split of 0.
TEST(StopwatchOps, LapsSplitTheRunningTime) {
    Stopwatch sw;
    clocks::toggle_stopwatch(sw);
    clocks::advance_stopwatch(sw, 2.5);
    clocks::take_lap(sw);
    clocks::advance_stopwatch(sw, 1.0);
    clocks::take_lap(sw);
    clocks::take_lap(sw);

    const std::vector<model::Lap> expected = {{2.5, 2.5}, {1.0, 3.5}, {0.0, 3.5}};
    EXPECT_EQ(sw.laps, expected);
}

TEST(StopwatchOps, SplitNeverNegative) {
    Stopwatch sw;
    // Puts the previous lap ahead of the elapsed time, so the plain difference would be 3 - 5 =
    // -2.
    sw.laps.push_back({5.0, 5.0});
    sw.stopwatch_elapsed = 3.0;
    clocks::take_lap(sw);
    EXPECT_EQ(sw.laps.back().split_secs, 0.0);
    EXPECT_EQ(sw.laps.back().elapsed_secs, 3.0);
}

TEST(StopwatchOps, ResetWhileRunningClearsEverything) {
    Stopwatch sw;
    clocks::toggle_stopwatch(sw);
    clocks::advance_stopwatch(sw, 4.0);
    clocks::take_lap(sw);
    clocks::reset_stopwatch(sw);
    EXPECT_FALSE(sw.stopwatch_running);
    EXPECT_EQ(sw.stopwatch_elapsed, 0.0);
    EXPECT_TRUE(sw.laps.empty());
    EXPECT_FALSE(clocks::lap_enabled(sw));
}

}  // namespace
