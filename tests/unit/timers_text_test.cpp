/*
 * Checks the texts of durations and creation dates, and the progress of a timer. The duration and
 * progress tests are tables of plain values, while the creation dates depend on the process-wide
 * TZ setting. Their fixture therefore saves TZ before each test, lets the test choose a zone, and
 * restores it at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "i18n/clock_format.h"
#include "model/timer.h"
#include "timers/text.h"

namespace {

// Parts that are zero are left out, so 3605 gives "1 h 5 s" and 0 gives nothing. The largest value
// is 1193046 * 3600 + 28 * 60 + 15.
TEST(FormatShort, Table) {
    const std::vector<std::pair<std::uint32_t, std::string>> cases = {
        {0, ""},           {45, "45 s"},         {60, "1 min"},
        {300, "5 min"},    {61, "1 min 1 s"},    {3600, "1 h"},
        {3605, "1 h 5 s"}, {3661, "1 h 1 min 1 s"}, {5400, "1 h 30 min"},
        {86399, "23 h 59 min 59 s"}, {4294967295u, "1193046 h 28 min 15 s"},
    };
    for (const auto& [secs, text] : cases) EXPECT_EQ(timers::format_short(secs), text) << secs;
}

TEST(CountdownText, Table) {
    const std::vector<std::pair<std::uint32_t, std::string>> cases = {
        {0, "00:00"},       {59, "00:59"},        {300, "05:00"},          {3599, "59:59"},
        {3600, "1:00:00"},  {45296, "12:34:56"},  {360000, "100:00:00"},  {4294967295u, "1193046:28:15"},
    };
    for (const auto& [secs, text] : cases) EXPECT_EQ(timers::countdown_text(secs), text) << secs;
}

TEST(TimerProgress, Table) {
    struct Case {
        std::uint32_t total;
        std::uint32_t remaining;
        float progress;
    };
    const std::vector<Case> cases = {
        {300, 300, 0.0f}, {300, 0, 1.0f}, {300, 150, 0.5f}, {0, 0, 0.0f},
        {0, 10, 0.0f},    {100, 250, 0.0f},  // more left than the total clamps at 0
    };
    // Progress is the share already run: 150 left of 300 gives 0.5. A total of 0 gives 0 whatever
    // is left, so no division by zero shows.
    for (const auto& c : cases) {
        model::Timer t;
        t.total_secs = c.total;
        t.remaining_secs = c.remaining;
        EXPECT_FLOAT_EQ(timers::timer_progress(t), c.progress) << c.total << "/" << c.remaining;
    }
}

// Sets TZ for one test and puts the previous value back afterwards.
class CreatedText : public testing::Test {
protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
    }
    void TearDown() override {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    static void use_zone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    const i18n::ClockFormat c_{i18n::LocaleTime("C")};

private:
    // Empty when TZ was not set at all, which TearDown must restore by unsetting it, not by
    // setting an empty value.
    std::optional<std::string> saved_;
};

TEST_F(CreatedText, Utc) {
    use_zone("UTC0");
    EXPECT_EQ(timers::created_text(1765703100, c_), "Created 14.12.2025, 09:05");
    EXPECT_EQ(timers::created_text(0, c_), "Created 01.01.1970, 00:00");
    EXPECT_EQ(timers::created_text(-1, c_), "Created 31.12.1969, 23:59");
}

TEST_F(CreatedText, OtherZoneShiftsDateAndTime) {
    use_zone("IST-5:30");  // UTC+5:30, no zone data needed
    EXPECT_EQ(timers::created_text(1765703100, c_), "Created 14.12.2025, 14:35");
    use_zone("XST10");  // UTC-10
    // 09:05 UTC less ten hours is 23:05 on the day before, so the date must move with the time.
    EXPECT_EQ(timers::created_text(1765703100, c_), "Created 13.12.2025, 23:05");
}

TEST_F(CreatedText, ValueWithoutCalendarDateLeavesPlaceholderEmpty) {
    use_zone("UTC0");
    EXPECT_EQ(timers::created_text(std::numeric_limits<std::int64_t>::max(), c_), "Created ");
    EXPECT_EQ(timers::created_text(std::numeric_limits<std::int64_t>::min(), c_), "Created ");
}

}  // namespace
