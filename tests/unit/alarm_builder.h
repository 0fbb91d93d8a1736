/*
 * Gives the alarm tests their common day sets and a one-line way to build an alarm, leaving its
 * other fields at their defaults.
 */
#pragma once

#include <cstdint>

#include "model/alarm.h"

namespace testing_support {

inline constexpr model::Days kWeekdays{true, true, true, true, true, false, false};
inline constexpr model::Days kEveryDay{true, true, true, true, true, true, true};
// No day set: such an alarm rings on whichever day its minute comes next.
inline constexpr model::Days kOnce{};

// An alarm of the tests' tables.
inline model::Alarm alarm(std::uint64_t id, std::uint32_t hour, std::uint32_t minute, model::Days days,
                          bool enabled = true) {
    model::Alarm a;
    a.id = id;
    a.hour = hour;
    a.minute = minute;
    a.days = days;
    a.enabled = enabled;
    return a;
}

}  // namespace testing_support
