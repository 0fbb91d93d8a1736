#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace history {

// A local day: days since 1970-01-01 on the local clock (clocks::local_day).
using Day = std::int64_t;

// Weekdays are numbered Monday = 0 … Sunday = 6 (clocks::weekday).
inline constexpr int kDaysPerWeek = 7;

// The day of a calendar date; nullopt when there is no such date.
std::optional<Day> day_of(int year, unsigned month, unsigned day);

// "YYYY-MM-DD" (the proleptic Gregorian calendar; years 0000 to 9999).
std::string date_text(Day day);
// The day of a "YYYY-MM-DD" text; nullopt for anything else.
std::optional<Day> parse_date(std::string_view text);

// The first day of the week that holds `day`, for weeks that start on weekday `first`.
Day week_start(Day day, int first);

}  // namespace history
