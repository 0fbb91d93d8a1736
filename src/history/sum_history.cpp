/*
 * Turns the phases table into focused-time sums with two queries, one totalling seconds by day and
 * activity, the other listing work days for the streak. Rows read from the table and rows still
 * held in memory both go through add_day, which relies on the date bounds in Sums being set first.
 */
#include "history/sum_history.h"

#include <optional>
#include <string>

namespace history {

namespace {

// Focused seconds per day and activity over a span of days; rows whose activity or seconds no
// phase has (written by something else) do not count.
constexpr const char* kWorkByDay =
    "SELECT local_date, activity, SUM(ran_secs) FROM phases "
    "WHERE phase = 0 AND local_date BETWEEN ?1 AND ?2 AND activity BETWEEN 0 AND 7 AND ran_secs BETWEEN 0 AND 4294967295 "
    "GROUP BY local_date, activity";
static_assert(pomodoro::kActivityCount == 8, "the query's range of activities");
// The days that hold a work phase, newest first.
constexpr const char* kWorkDays =
    "SELECT DISTINCT local_date FROM phases WHERE phase = 0 AND local_date <= ?1 ORDER BY local_date DESC";

void add_day(Sums& sums, Day day, std::int64_t activity, std::int64_t secs) {
    if (day < sums.map_first || day > sums.today) return;
    // The check above keeps the index from going negative, and today is at most 6 days past
    // week_first, so it stays within 77 + 6 = 83, the last map day.
    sums.map_secs[static_cast<std::size_t>(day - sums.map_first)] += secs;
    if (activity < 0 || activity >= static_cast<std::int64_t>(pomodoro::kActivityCount)) return;
    const auto a = static_cast<std::size_t>(activity);
    if (day >= sums.week_first) sums.week_secs[a] += secs;
    if (day == sums.today) sums.today_secs[a] += secs;
}

void sum_days(sqlite::Connection& db, Sums& sums) {
    sqlite::Statement s(db, kWorkByDay);
    s.bind(1, date_text(sums.map_first)).bind(2, date_text(sums.today));
    while (s.step()) {
        if (const std::optional<Day> day = parse_date(s.text(0))) add_day(sums, *day, s.integer(1), s.integer(2));
    }
}

std::uint32_t count_streak(sqlite::Connection& db, Day today) {
    StreakCounter streak(today);
    sqlite::Statement s(db, kWorkDays);
    s.bind(1, date_text(today));
    while (s.step()) {
        const std::optional<Day> day = parse_date(s.text(0));
        // Days come newest first, so the first gap ends the reading: with today 10 and rows 10, 9,
        // 7, the 7 stops it at 2 days. A date that does not parse is skipped.
        if (day && !streak.add(*day)) break;
    }
    return streak.days();
}

}  // namespace

void add_phases(Sums& sums, const std::vector<PhaseRow>& rows) {
    for (const PhaseRow& row : rows) {
        if (row.phase != pomodoro::Phase::Work) continue;
        if (const std::optional<Day> day = parse_date(row.local_date)) {
            add_day(sums, *day, static_cast<std::int64_t>(row.activity), row.ran_secs);
        }
    }
}

Sums sum_history(sqlite::Connection& db, Day today, int first_weekday) {
    Sums sums;
    sums.today = today;
    sums.week_first = week_start(today, first_weekday);
    sums.map_first = sums.week_first - static_cast<Day>((kMapWeeks - 1) * kDaysPerWeek);
    // Held until the return, so a row written between the two queries cannot make the streak
    // disagree with the sums.
    sqlite::ReadTransaction snapshot(db);
    sum_days(db, sums);
    sums.streak_days = count_streak(db, today);
    return sums;
}

}  // namespace history
