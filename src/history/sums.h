#pragma once

#include <array>
#include <cstdint>

#include "history/calendar.h"
#include "pomodoro/records.h"

namespace history {

// The calendar map covers the last 12 weeks: this week and the 11 before it.
inline constexpr int kMapWeeks = 12;
inline constexpr int kMapDays = kMapWeeks * kDaysPerWeek;

// The history's numbers for the window, all of work phases (focused time), in seconds.
struct Sums {
    Day today = 0;
    Day week_first = 0;  // the first day of this week
    Day map_first = 0;   // the first day of the calendar map: 11 weeks before week_first
    std::array<std::int64_t, pomodoro::kActivityCount> today_secs{};
    std::array<std::int64_t, pomodoro::kActivityCount> week_secs{};
    std::array<std::int64_t, kMapDays> map_secs{};  // day map_first + i; days after today stay 0
    std::uint32_t streak_days = 0;

    bool operator==(const Sums&) const = default;
};

// Counts a streak: consecutive days up to today that hold a finished work phase. Today counts
// once it has one; until then the streak that ended yesterday still stands, since today is not
// over. Fed the days that hold one, newest first.
class StreakCounter {
public:
    explicit StreakCounter(Day today) : today_(today), next_(today) {}
    // Adds a day that holds a finished work phase; false once the streak is over (the days after
    // it change nothing).
    bool add(Day day);
    std::uint32_t days() const { return days_; }

private:
    Day today_;
    Day next_;  // the day the streak needs next
    std::uint32_t days_ = 0;
    bool over_ = false;
};

}  // namespace history
