#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/timer.h"

namespace timers {

// The duration "New timer" offers: 5 minutes, also after each timer it added.
inline constexpr std::uint32_t kNewTimerSecs = 5 * 60;

// A new timer, idle at its total, stamped `created_at` (Unix seconds) and given the id
// `next_id`, which advances. Its label is the field's without white space at either end, or the
// duration's short text when that is blank. A total of 0 makes none, and the id stays.
std::optional<model::Timer> make_timer(std::string_view label, std::uint32_t total_secs, std::int64_t created_at,
                                       std::uint64_t& next_id);

// What the Edit timer window saves.
struct TimerChange {
    std::string_view label;          // the label field as saved
    std::string_view label_at_open;  // and as it opened
    std::uint32_t total_secs = 0;
    bool restart = false;  // the "Restart" check box
};

// Applies an edit to a timer in place: its id, creation time and place in the list stay. The
// label: one left as it opened stays whole (a label that named the old duration, such as
// "5 min", names the new one); a blank one names the duration. The time:
// - "Restart": the timer runs from its (new) total;
// - otherwise an idle timer stands at its new total, a finished one stays finished, and one
//   that is running or paused keeps counting from where it is, never from more than the new
//   total.
// A total of 0 changes nothing and returns false.
bool edit_timer(model::Timer& timer, const TimerChange& change);

}  // namespace timers
