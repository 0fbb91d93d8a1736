#pragma once

#include <cstdint>
#include <string>

#include "model/alarm.h"

namespace record {

// The fields of the Edit timer window: the timer it edits and the values shown.
struct TimerDraft {
    std::uint64_t id = 0;
    std::string label;
    std::string label_at_open;  // the label field as it opened
    std::uint32_t hours = 0;
    std::uint32_t minutes = 0;
    std::uint32_t seconds = 0;
    std::uint32_t shown_total = 0;  // the wheels' duration as they opened (at most 23:59:59)
    bool has_run = false;           // not idle when the editor opened: "Restart" is offered
    bool restart = false;           // run again from the (new) total
};

// The fields of the Edit alarm window.
struct AlarmDraft {
    std::uint64_t id = 0;
    std::string label;
    std::string label_at_open;
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    model::Days days{};
};

}  // namespace record
