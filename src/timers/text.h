#pragma once

#include <cstdint>
#include <string>

#include "model/timer.h"

namespace i18n {
class ClockFormat;
}  // namespace i18n

namespace timers {

// A duration in words in the user's language, e.g. "1 h 5 s", "1 min 1 s"; empty for 0.
std::string format_short(std::uint32_t secs);

// The large time of a card: "MM:SS" below an hour, "H:MM:SS" from an hour on.
std::string countdown_text(std::uint32_t secs);

// Share of the timer already run, 0..1; 0 when the timer has no duration.
float timer_progress(const model::Timer& timer);

// "Created " followed by the local date and time as `clock` writes it, e.g. "Created 14.12.2025,
// 09:05"; just "Created " when no calendar date can be formed from the value.
std::string created_text(std::int64_t created_at, const i18n::ClockFormat& clock);

}  // namespace timers
