/*
 * Converts between day counts, calendar dates and ten-character date text through std::chrono, and
 * steps back from a day to the start of its week.
 */
#include "history/calendar.h"

#include <chrono>

#include <fmt/format.h>

#include "clocks/wall_time.h"

namespace history {

namespace {

namespace chrono = std::chrono;

bool digits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

int number(std::string_view text) {
    int n = 0;
    // parse_date checks for digits first and passes at most four, so this cannot overflow.
    for (const char c : text) n = n * 10 + (c - '0');
    return n;
}

}  // namespace

std::optional<Day> day_of(int year, unsigned month, unsigned day) {
    const chrono::year_month_day date{chrono::year{year}, chrono::month{month}, chrono::day{day}};
    // Without this check sys_days would turn 30 February into a day in March.
    if (!date.ok()) return std::nullopt;
    return chrono::sys_days{date}.time_since_epoch().count();
}

std::string date_text(Day day) {
    const chrono::year_month_day date{chrono::sys_days{chrono::days{day}}};
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()));
}

std::optional<Day> parse_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    if (!digits(y) || !digits(m) || !digits(d)) return std::nullopt;
    return day_of(number(y), static_cast<unsigned>(number(m)), static_cast<unsigned>(number(d)));
}

Day week_start(Day day, int first) {
    // C++ keeps the dividend's sign in %, hence the added 7: Monday (0) in weeks starting on
    // Sunday (6) gives -6, then 1, so one day back.
    const int into = ((static_cast<int>(clocks::weekday(day)) - first) % kDaysPerWeek + kDaysPerWeek) % kDaysPerWeek;
    return day - into;
}

}  // namespace history
