#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "history/sums.h"
#include "pomodoro/records.h"

namespace i18n {
class LocaleTime;
}  // namespace i18n

namespace history {

// The focused time of one activity in a period, as a bar of the window.
struct ActivityBar {
    pomodoro::Activity activity = pomodoro::Activity::Work;
    float fraction = 0.0f;  // of the period's largest activity, 0..1
    std::string time;       // "1 h 40 min"
};

// Today or this week.
struct Period {
    std::string headline;            // "3 h 20 min focused today"
    std::vector<ActivityBar> bars;   // the activities with focused time, in activity order
};

// One day of the calendar map.
struct MapDay {
    std::uint8_t level = 0;  // 0 (no focused time) to kMapLevels, by its share of the busiest day
    bool future = false;     // after today: not drawn
    std::string text;        // "Tue 14/01/2025: 1 h 40 min", in the user's date format
};

inline constexpr std::uint8_t kMapLevels = 4;

// What the History window shows, prepared once when the window opens or a phase ends, so that
// each frame only draws it.
struct Summary {
    enum class State : std::uint8_t { Reading, Ready, Off };
    State state = State::Reading;

    Period today;
    Period week;
    // Week w (0 the oldest, kMapWeeks − 1 this week), row r (0 the locale's first weekday):
    // map[w * 7 + r].
    std::array<MapDay, kMapDays> map{};
    int today_index = kMapDays - 1;                    // today's place in map
    std::array<std::string, kDaysPerWeek> row_names;   // weekday names of the rows
    std::string map_headline;                          // "41 h 10 min in the last 12 weeks"
    std::uint32_t streak_days = 0;
    std::string streak;                                // "5 days in a row", "No streak yet"
};

// "3 h 20 min", "45 min", "2 h"; seconds below a whole minute are dropped.
std::string duration_text(std::int64_t secs);

// The window's texts and shapes for the sums, in the user's date conventions.
Summary summarise(const Sums& sums, const i18n::LocaleTime& locale);

}  // namespace history
