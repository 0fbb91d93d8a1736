#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace model {

// Repeat days, Monday first: index 0 is Monday, 6 is Sunday. All false: a one-time alarm.
using Days = std::array<bool, 7>;

struct Alarm {
    std::uint64_t id = 0;
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    Days days{};
    bool enabled = false;
    std::string label;  // stored and loaded, never shown
    bool vibrate = false;  // stored and loaded, never used

    bool operator==(const Alarm&) const = default;
};

// "Once", "Weekends", "Weekdays", "Every day", or the chosen days' short names joined by ", ", in
// the user's language.
std::string days_summary(const Days& days);

// The short name of a day in the user's language ("Mon"), Monday = 0.
const char* day_name(std::size_t index);

}  // namespace model
