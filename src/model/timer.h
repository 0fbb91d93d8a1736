#pragma once

#include <cstdint>
#include <string>

namespace model {

enum class TimerState : std::uint8_t { Idle, Running, Paused, Finished };

struct Timer {
    std::uint64_t id = 0;
    std::string label;
    std::uint32_t total_secs = 0;
    std::uint32_t remaining_secs = 0;
    TimerState state = TimerState::Idle;
    std::int64_t created_at = 0;  // Unix seconds
    std::string sound;            // as an alarm's: empty for the default, a built-in name or a path

    // Compares every field, so timers differing only in remaining_secs are unequal.
    bool operator==(const Timer&) const = default;
};

// Which timers the list shows.
enum class TimerFilter : std::uint8_t { All, Active, Idle, Finished };

}  // namespace model
