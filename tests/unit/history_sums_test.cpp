/*
 * Checks the path from stored timer rows to on-screen text one stage at a time. Calendar and
 * streak tests work on plain day numbers; the fixture-based tests append rows to an in-memory
 * database and read them back as sums per activity and per day. The summary tests skip the
 * database and fill those sums by hand, so a wrong text there points to formatting and not to the
 * query. Today's date and the first weekday are passed in as arguments, which keeps results
 * independent of the machine's clock. The locale tests change LOCPATH and the language for the
 * process, so that state has to be in place before a locale object is built.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "../language.h"
#include "history/calendar.h"
#include "history/schema.h"
#include "history/store.h"
#include "history/summary.h"
#include "history/sum_history.h"
#include "i18n/locale_time.h"

namespace {

namespace fs = std::filesystem;
using history::Day;
using pomodoro::Activity;
using pomodoro::Phase;

// Weekdays are numbered from Monday as 0 to Sunday as 6, unlike tm_wday, where Sunday is 0. A bare
// 5 below is therefore Saturday.
constexpr int kMonday = 0;
constexpr int kSunday = 6;

// value() throws on a date that does not parse, so a mistyped date in a test fails it instead of
// comparing a wrong day.
Day day(const char* date) { return history::parse_date(date).value(); }

TEST(HistoryCalendar, DatesRoundTripAndOnlyRealDatesParse) {
    // A Day is a count of days from 1970-01-01, so subtracting two gives days between them, across
    // a year's end too, and dates before 1970 are negative.
    EXPECT_EQ(history::date_text(0), "1970-01-01");
    EXPECT_EQ(history::date_text(day("2024-02-29")), "2024-02-29");
    EXPECT_EQ(day("2025-01-06") - day("2024-12-31"), 6);
    EXPECT_EQ(history::date_text(-1), "1969-12-31");
    // Each text breaks the format or the calendar differently. "20250106xx" and "2025-01-0a" have
    // the right length of ten, so a length check alone would let them through.
    for (const char* bad : {"2025-02-29", "2025-13-01", "2025-1-06", "2025/01/06", "", "20250106xx", "2025-01-0a"}) {
        EXPECT_FALSE(history::parse_date(bad)) << bad;
    }
}

TEST(HistoryCalendar, WeeksStartOnTheFirstWeekdayGiven) {
    // 2025-01-08 is a Wednesday, 2025-01-05 a Sunday.
    EXPECT_EQ(history::week_start(day("2025-01-08"), kMonday), day("2025-01-06"));
    EXPECT_EQ(history::week_start(day("2025-01-08"), kSunday), day("2025-01-05"));
    // A Sunday is the last day of a Monday week, so the start lies six days back, here in the
    // previous year.
    EXPECT_EQ(history::week_start(day("2025-01-05"), kMonday), day("2024-12-30"));
    // A day that is itself the first weekday is its own week start, not the one seven days
    // earlier.
    EXPECT_EQ(history::week_start(day("2025-01-05"), kSunday), day("2025-01-05"));
    EXPECT_EQ(history::week_start(day("2025-01-11"), 5), day("2025-01-11"));  // Saturday weeks
}

TEST(HistoryStreak, CountsDaysUpToTodayAndTodayWithoutOneYetDoesNotBreakIt) {
    const Day today = day("2025-01-08");
    struct Case {
        const char* name;
        std::vector<Day> days;  // newest first
        std::uint32_t expected;
    };
    // The count may begin at today or yesterday: rows for yesterday and the day before give 2, but
    // with yesterday missing too the result is 0. Repeated days count once, and days after today
    // are passed over without ending the run.
    const Case cases[] = {
        {"nothing", {}, 0},
        {"today only", {today}, 1},
        {"three days to today", {today, today - 1, today - 2}, 3},
        {"to yesterday, none today yet", {today - 1, today - 2}, 2},
        {"yesterday missing", {today - 2, today - 3}, 0},
        {"a gap ends it", {today, today - 2, today - 3}, 1},
        {"days after today are not counted", {today + 3, today, today - 1}, 2},
        {"the same day twice", {today, today, today - 1}, 2},
    };
    for (const Case& c : cases) {
        history::StreakCounter streak(today);
        for (const Day d : c.days) {
            // A false return ends the feeding early; days() must be right both then and when the
            // list simply runs out, as with the empty case.
            if (!streak.add(d)) break;
        }
        EXPECT_EQ(streak.days(), c.expected) << c.name;
    }
}

// A history in memory with rows on chosen days.
class HistorySums : public ::testing::Test {
protected:
    // The database is made and migrated before the store takes it over. connection() is static
    // because no member exists yet when it runs.
    HistorySums() : store_(connection()) {}

    // In SQLite each ":memory:" connection is a separate database that vanishes when closed, so
    // the migrated connection itself has to be handed on; opening another would find no tables.
    // GoogleTest builds a new fixture for each test, so rows do not carry over.
    static history::sqlite::Connection connection() {
        history::sqlite::Connection db(":memory:", history::sqlite::Connection::Mode::ReadWriteCreate);
        history::migrate(db);
        return db;
    }
    void add(const char* date, Activity a, Phase phase, std::uint32_t ran,
             history::Outcome outcome = history::Outcome::RanOut) {
        // The same ran value fills two neighbouring fields, so these rows do not cover the case
        // where the two differ.
        store_.append({a, phase, 0, 0, date, ran, ran, outcome});
    }
    history::Sums sums(const char* today, int first_weekday) {
        return history::sum_history(store_.connection(), day(today), first_weekday);
    }

    history::Store store_;
};

TEST_F(HistorySums, TodayWeekAndStreakFollowTheFirstWeekday) {
    // Today is Wednesday 2025-01-08.
    add("2025-01-08", Activity::Work, Phase::Work, 1500);
    add("2025-01-08", Activity::DeepWork, Phase::Work, 5400);
    // A skipped session still counts for the time it ran: 1500 + 600 gives the 2100 expected for
    // Work today.
    add("2025-01-08", Activity::Work, Phase::Work, 600, history::Outcome::Skipped);
    add("2025-01-08", Activity::Work, Phase::ShortBreak, 300);  // breaks are not focused time
    // The phase decides what is focused time, not the activity: Rest in a work phase is summed,
    // while Work in a break phase is not.
    add("2025-01-07", Activity::Rest, Phase::Work, 1200);
    add("2025-01-06", Activity::Reading, Phase::Work, 3000);    // Monday
    add("2025-01-05", Activity::Study, Phase::Work, 3000);      // Sunday
    add("2025-01-04", Activity::Work, Phase::Work, 1500);
    add("2025-01-03", Activity::Work, Phase::LongBreak, 900);   // a break only: the streak stops
    add("2025-01-02", Activity::Work, Phase::Work, 1500);
    add("2025-01-09", Activity::Work, Phase::Work, 1500);       // after today: the clock went back

    const history::Sums monday = sums("2025-01-08", kMonday);
    EXPECT_EQ(monday.week_first, day("2025-01-06"));
    // The map starts 11 weeks, or 77 days, before the current week's first day, so the current
    // week is its twelfth.
    EXPECT_EQ(monday.map_first, day("2024-10-21"));
    EXPECT_EQ(monday.today_secs[pomodoro::index(Activity::Work)], 2100);
    EXPECT_EQ(monday.today_secs[pomodoro::index(Activity::DeepWork)], 5400);
    EXPECT_EQ(monday.week_secs[pomodoro::index(Activity::Reading)], 3000);
    EXPECT_EQ(monday.week_secs[pomodoro::index(Activity::Rest)], 1200);
    EXPECT_EQ(monday.week_secs[pomodoro::index(Activity::Study)], 0) << "Sunday belongs to last week";
    EXPECT_EQ(monday.week_secs[pomodoro::index(Activity::Work)], 2100);
    // The map adds all activities of a day: 1500 + 5400 + 600 = 7500, without the 300 of the
    // break. The index is the distance from map_first, here 79.
    EXPECT_EQ(monday.map_secs[static_cast<std::size_t>(day("2025-01-08") - monday.map_first)], 7500);
    // The 9th has a cell in this week, but its row lies after today and must leave the cell at
    // zero.
    EXPECT_EQ(monday.map_secs[static_cast<std::size_t>(day("2025-01-09") - monday.map_first)], 0);
    // The 8th back to the 4th make five days.
    EXPECT_EQ(monday.streak_days, 5u);

    const history::Sums sunday = sums("2025-01-08", kSunday);
    EXPECT_EQ(sunday.week_first, day("2025-01-05"));
    EXPECT_EQ(sunday.map_first, day("2024-10-20"));
    EXPECT_EQ(sunday.week_secs[pomodoro::index(Activity::Study)], 3000);
    // Starting the week on Sunday brings in the 5th but not the 4th, so Work stays at 2100.
    EXPECT_EQ(sunday.week_secs[pomodoro::index(Activity::Work)], 2100);
    EXPECT_EQ(sunday.today_secs, monday.today_secs);
    EXPECT_EQ(sunday.streak_days, 5u);

    // The next day, with nothing yet: the streak still stands; a day later it is gone.
    EXPECT_EQ(sums("2025-01-09", kMonday).streak_days, 6u) << "the row dated the 9th counts now";
    // The newest row is now two days old, so yesterday is missing as well as today.
    EXPECT_EQ(sums("2025-01-11", kMonday).streak_days, 0u);
}

TEST_F(HistorySums, TheMapCoversTwelveWeeksEndingWithThisOne) {
    // Taken before rows are added, to show that an empty history can be summed.
    const history::Sums empty = sums("2025-01-08", kMonday);
    add("2024-10-21", Activity::Work, Phase::Work, 600);  // the map's first day
    add("2024-10-20", Activity::Work, Phase::Work, 600);  // the day before it
    const history::Sums s = sums("2025-01-08", kMonday);
    EXPECT_EQ(s.map_secs[0], 600);
    std::int64_t total = 0;
    for (const std::int64_t secs : s.map_secs) total += secs;
    // The total over the whole map shows that the row from the day before its start was dropped,
    // not put into another cell.
    EXPECT_EQ(total, 600);
    EXPECT_EQ(empty.streak_days, 0u);
}

TEST(HistorySummary, DurationsReadInHoursAndMinutes) {
    struct Case {
        std::int64_t secs;
        const char* text;
    };
    // Seconds are cut off, not rounded: 12059 is 3 h 20 min 59 s. Zero minutes are left out after
    // full hours, negative input reads as zero, and hours do not roll over into days.
    const Case cases[] = {{0, "0 min"}, {59, "0 min"}, {60, "1 min"}, {2700, "45 min"}, {3600, "1 h"},
                          {12000, "3 h 20 min"}, {12059, "3 h 20 min"}, {-5, "0 min"}, {360000, "100 h"}};
    for (const Case& c : cases) EXPECT_EQ(history::duration_text(c.secs), c.text) << c.secs;
}

TEST(HistorySummary, TextsBarsAndMapLevelsComeFromTheSums) {
    // The checks below rely on entries not set here being zero.
    history::Sums sums;
    sums.today = day("2025-01-08");
    sums.week_first = day("2025-01-06");
    sums.map_first = sums.week_first - 77;
    sums.today_secs[pomodoro::index(Activity::DeepWork)] = 5400;
    sums.today_secs[pomodoro::index(Activity::Work)] = 1800;
    // The week total is set apart from the map, whose 1800 for the day before is not in it. Both
    // headlines read 2 h because each sums 5400 + 1800.
    sums.week_secs = sums.today_secs;
    const auto today = static_cast<std::size_t>(sums.today - sums.map_first);
    sums.map_secs[today] = 7200;
    sums.map_secs[today - 1] = 1800;
    sums.map_secs[today - 2] = 60;
    sums.streak_days = 3;

    const history::Summary s = history::summarise(sums, i18n::LocaleTime("C"));
    EXPECT_EQ(s.state, history::Summary::State::Ready);
    EXPECT_EQ(s.today.headline, "2 h focused today");
    EXPECT_EQ(s.week.headline, "2 h focused this week");
    // Activities without time get no bar. ASSERT stops the test here, since the next lines index
    // into bars.
    ASSERT_EQ(s.today.bars.size(), 2u);
    EXPECT_EQ(s.today.bars[0].activity, Activity::Work);  // in activity order
    // Bars are scaled to the longest one, not to the total, which would give a quarter instead of
    // a third.
    EXPECT_FLOAT_EQ(s.today.bars[0].fraction, 1800.0f / 5400.0f);
    EXPECT_EQ(s.today.bars[0].time, "30 min");
    EXPECT_EQ(s.today.bars[1].activity, Activity::DeepWork);
    EXPECT_FLOAT_EQ(s.today.bars[1].fraction, 1.0f);
    EXPECT_EQ(s.today.bars[1].time, "1 h 30 min");

    EXPECT_EQ(s.today_index, static_cast<int>(today));
    EXPECT_EQ(s.map[today].level, history::kMapLevels);
    EXPECT_EQ(s.map[today - 1].level, 1);
    // One minute still gets level 1, so level 0 is left for days with nothing.
    EXPECT_EQ(s.map[today - 2].level, 1);
    EXPECT_EQ(s.map[today - 3].level, 0);
    // A coming day is flagged and has no text, whereas a past day without time still reads "0
    // min".
    EXPECT_TRUE(s.map[today + 1].future);
    EXPECT_TRUE(s.map[today + 1].text.empty());
    EXPECT_EQ(s.map[today].text, "Wed 01/08/25: 2 h");
    EXPECT_EQ(s.map[today - 3].text, "Sun 01/05/25: 0 min");
    // 7200 + 1800 + 60 = 9060 seconds, which is 151 minutes.
    EXPECT_EQ(s.map_headline, "2 h 31 min in the last 12 weeks");
    // Rows begin at the weekday of week_first, a Monday here, even though the C locale's own week
    // starts on Sunday.
    EXPECT_EQ(s.row_names[0], "Mon");
    EXPECT_EQ(s.row_names[6], "Sun");
    EXPECT_EQ(s.streak, "3 days in a row");

    sums.streak_days = 1;
    EXPECT_EQ(history::summarise(sums, i18n::LocaleTime("C")).streak, "1 day in a row");
    sums.streak_days = 0;
    EXPECT_EQ(history::summarise(sums, i18n::LocaleTime("C")).streak, "No streak yet");
}

// Locales compiled for the tests into a folder of their own (LOCPATH), so that the test does not
// depend on the locales the machine happens to have.
class CompiledLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running without its locales.
        ASSERT_FALSE(testing_support::CompiledLocales::folder().empty()) << "localedef could not make the tests' locales";
        ::setenv("LOCPATH", testing_support::CompiledLocales::folder().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("LOCPATH"); }
};

TEST_F(CompiledLocale, WeeksAndDatesFollowTheLocale) {
    const i18n::LocaleTime c("C");
    EXPECT_EQ(c.first_weekday(), kSunday);
    EXPECT_EQ(c.format(day("2025-01-08"), "%a %x"), "Wed 01/08/25");

    const i18n::LocaleTime german("de_DE.UTF-8");
    EXPECT_EQ(german.first_weekday(), kMonday);
    EXPECT_EQ(german.format(day("2025-01-08"), "%a %x"), "Mi 08.01.2025");
    EXPECT_EQ(german.weekday_name(kSunday), "So");
    // März: the locale's own text, in UTF-8.
    EXPECT_EQ(german.format(day("2025-03-03"), "%B"), "M\u00e4rz");

    // A locale that is not installed falls back to C, and the process's own locale is untouched.
    EXPECT_EQ(i18n::LocaleTime("xx_YY.UTF-8").first_weekday(), kSunday);
    // A null second argument only asks for the current locale and changes nothing.
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), "C");
}

// A German user whose locale is not installed: the texts are German (from the catalogue) while
// the dates follow the C locale; the calendar's weekdays and dates then come from the texts.
TEST_F(CompiledLocale, WithoutItsLocaleTheCalendarSpeaksTheLanguageOfTheTexts) {
    history::Sums sums;
    sums.today = day("2025-01-08");
    sums.week_first = day("2025-01-06");
    sums.map_first = sums.week_first - 77;
    const auto today = static_cast<std::size_t>(sums.today - sums.map_first);
    sums.map_secs[today] = 7200;
    {
        const testing_support::Language german({{"LANG", "de_AT.UTF-8"}});
        // The environment is read here, so the language has to be set first; the block ends its
        // lifetime before the next one is made.
        const history::Summary s = history::summarise(sums, i18n::LocaleTime::from_environment());
        EXPECT_EQ(s.map[today].text, "Mi 08.01.2025: 2 Std.");
        EXPECT_EQ(s.row_names[0], "Mo");
        // Only the map was given time, and the headline is built from today_secs, hence zero
        // beside a map cell of two hours.
        EXPECT_EQ(s.today.headline, "Heute 0 Min. fokussiert");
    }
    {
        // With the locale installed, its own names and dates.
        const testing_support::Language german({{"LANG", "de_DE.UTF-8"}});
        const history::Summary s = history::summarise(sums, i18n::LocaleTime::from_environment());
        EXPECT_EQ(s.map[today].text, "Mi 08.01.2025: 2 Std.");
        EXPECT_EQ(s.row_names[6], "So");
    }
    // English keeps the C locale's.
    EXPECT_EQ(history::summarise(sums, i18n::LocaleTime("C")).map[today].text, "Wed 01/08/25: 2 h");
}

}  // namespace
