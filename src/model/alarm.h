#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace model {

// Repeat days, Monday first: index 0 is Monday, 6 is Sunday. All false: a one-time alarm.
using Days = std::array<bool, 7>;

// How long an alarm rings before it stops by itself, and how long Snooze silences it, in whole
// minutes: 1 to 60, 10 unless the user chose otherwise.
inline constexpr std::uint32_t kMinAlarmMinutes = 1;
inline constexpr std::uint32_t kMaxAlarmMinutes = 60;
inline constexpr std::uint32_t kDefaultAlarmMinutes = 10;

struct Alarm {
    std::uint64_t id = 0;
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    Days days{};
    bool enabled = false;
    std::string label;  // stored and loaded, never shown
    bool vibrate = false;  // stored and loaded, never used
    std::string sound;     // empty: the default; a built-in sound's name; or a file's absolute path
    std::uint32_t snooze_minutes = kDefaultAlarmMinutes;
    std::uint32_t ring_minutes = kDefaultAlarmMinutes;

    bool operator==(const Alarm&) const = default;
};

// "Once", "Weekends", "Weekdays", "Every day", or the chosen days' short names joined by ", ".
std::string days_summary(const Days& days);

// A length of minutes brought into kMinAlarmMinutes..kMaxAlarmMinutes.
constexpr std::uint32_t clamp_alarm_minutes(std::uint32_t minutes) {
    return minutes < kMinAlarmMinutes ? kMinAlarmMinutes : minutes > kMaxAlarmMinutes ? kMaxAlarmMinutes : minutes;
}

// The three-letter name of a day, Monday = 0.
const char* day_name(std::size_t index);

}  // namespace model
