#pragma once

#include <cstdint>
#include <string>

#include "pomodoro/records.h"

namespace history {

// How a recorded phase ended. A phase ended by Reset or by a change of activity is recorded as
// skipped.
enum class Outcome : std::uint8_t { RanOut, Skipped };

// One finished phase of the pomodoro cycle, as kept in the history.
struct PhaseRow {
    pomodoro::Activity activity = pomodoro::Activity::Work;
    pomodoro::Phase phase = pomodoro::Phase::Work;
    std::int64_t started = 0;  // Unix seconds: when the phase first ran
    std::int64_t ended = 0;    // Unix seconds
    std::string local_date;    // "YYYY-MM-DD": the local day the phase started on
    std::uint32_t planned_secs = 0;
    std::uint32_t ran_secs = 0;  // seconds it counted down; pauses are not counted
    Outcome outcome = Outcome::RanOut;

    bool operator==(const PhaseRow&) const = default;
};

// "ran out" or "skipped".
const char* outcome_name(Outcome o);

}  // namespace history
