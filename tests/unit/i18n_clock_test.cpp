// Times of day and moments as the user's locale and desktop write them: 12 or 24 hours, the
// locale's marks for morning and afternoon, its dates.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "../language.h"
#include "i18n/clock_format.h"

namespace {

using i18n::ClockFormat;
using i18n::HourCycle;
using i18n::LocaleTime;
using testing_support::CompiledLocales;

class ClockFormats : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(CompiledLocales::folder().empty()) << "localedef could not make the tests' locales";
        ::setenv("LOCPATH", CompiledLocales::folder().c_str(), 1);
        if (const char* tz = std::getenv("TZ")) saved_tz_ = tz;
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
    void TearDown() override {
        ::unsetenv("LOCPATH");
        if (saved_tz_) {
            ::setenv("TZ", saved_tz_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    std::optional<std::string> saved_tz_;
};

TEST_F(ClockFormats, HoursFollowTheDesktopWhereItSaysAndTheLocaleElsewhere) {
    struct Case {
        const char* locale;
        std::optional<HourCycle> desktop;
        int hour;
        int minute;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"C", std::nullopt, 7, 30, "07:30"},
        {"C", std::nullopt, 19, 30, "19:30"},
        {"en_US.UTF-8", std::nullopt, 19, 30, "7:30 PM"},
        {"en_US.UTF-8", std::nullopt, 0, 5, "12:05 AM"},
        {"en_US.UTF-8", std::nullopt, 12, 0, "12:00 PM"},
        {"en_GB.UTF-8", std::nullopt, 19, 30, "19:30"},
        {"de_DE.UTF-8", std::nullopt, 19, 30, "19:30"},
        {"ru_RU.UTF-8", std::nullopt, 9, 5, "09:05"},
        {"ja_JP.UTF-8", std::nullopt, 19, 30, "19:30"},
        {"xx_YY.UTF-8", std::nullopt, 19, 30, "19:30"},  // not installed: the C locale
        // The desktop's choice wins, with the locale's own marks.
        {"en_US.UTF-8", HourCycle::H24, 19, 30, "19:30"},
        {"en_GB.UTF-8", HourCycle::H12, 19, 30, "7:30 pm"},
        {"ja_JP.UTF-8", HourCycle::H12, 7, 30, "午前7:30"},
        {"ja_JP.UTF-8", HourCycle::H12, 19, 30, "午後7:30"},
        {"de_DE.UTF-8", HourCycle::H12, 19, 30, "7:30 PM"},  // a locale without marks
        {"C", HourCycle::H12, 0, 0, "12:00 AM"},
    };
    for (const Case& c : cases) {
        ClockFormat clock(LocaleTime(c.locale));
        clock.set_desktop_hour_cycle(c.desktop);
        EXPECT_EQ(clock.time_of_day(c.hour, c.minute), c.shown) << c.locale << " " << c.hour << ":" << c.minute;
    }
}

TEST(HourCycleNamed, OnlyTheDesktopsTwoNames) {
    EXPECT_EQ(i18n::hour_cycle_named("12h"), HourCycle::H12);
    EXPECT_EQ(i18n::hour_cycle_named("24h"), HourCycle::H24);
    for (const char* other : {"", "12H", "12", "am/pm", "24h "}) EXPECT_EQ(i18n::hour_cycle_named(other), std::nullopt) << other;
}

TEST_F(ClockFormats, MomentsInTheLocalesDateAndTime) {
    constexpr std::int64_t kMorning = 1765703100;  // 2025-12-14 09:05 UTC
    struct Case {
        const char* locale;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"C", "14.12.2025, 09:05"},
        {"en_US.UTF-8", "12/14/2025, 9:05 AM"},
        {"en_GB.UTF-8", "14/12/25, 09:05"},
        {"de_DE.UTF-8", "14.12.2025, 09:05"},
        {"ru_RU.UTF-8", "14.12.2025, 09:05"},
        {"ja_JP.UTF-8", "2025年12月14日, 09:05"},
    };
    for (const Case& c : cases) EXPECT_EQ(ClockFormat(LocaleTime(c.locale)).date_and_time(kMorning), c.shown) << c.locale;

    const ClockFormat c(LocaleTime("C"));
    EXPECT_EQ(c.date_and_time(0), "01.01.1970, 00:00");
    EXPECT_EQ(c.date_and_time(-1), "31.12.1969, 23:59");
    ::setenv("TZ", "IST-5:30", 1);
    ::tzset();
    EXPECT_EQ(c.date_and_time(kMorning), "14.12.2025, 14:35");
    // No calendar date: nothing.
    for (const std::int64_t far : {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
                                   std::int64_t{400'000'000'000}}) {
        EXPECT_EQ(c.date_and_time(far), "") << far;
    }
}

}  // namespace
