#pragma once

#include <cstdint>
#include <string>

#include "alarms/edit.h"
#include "model/alarm.h"
#include "timers/edit.h"

namespace record {

// The fields of the Timers tab's editor, for a new timer ("New timer", which keeps them between
// openings) and for an existing one ("Edit timer", filled from it as it opens).
struct TimerDraft {
    std::uint64_t id = 0;       // the timer edited
    std::string label;
    std::string label_at_open;  // the label field as it opened
    std::uint32_t hours = timers::kNewTimerSecs / 3600;
    std::uint32_t minutes = timers::kNewTimerSecs / 60 % 60;
    std::uint32_t seconds = timers::kNewTimerSecs % 60;
    std::uint32_t shown_total = 0;  // the wheels' duration as they opened (at most 23:59:59)
    bool has_run = false;           // not idle when the editor opened: "Restart" is offered
    bool restart = false;           // run again from the (new) total
};

// The fields of the Alarms tab's editor, for a new alarm ("New alarm") and an existing one
// ("Edit alarm").
struct AlarmDraft {
    std::uint64_t id = 0;  // the alarm edited
    std::string label;
    std::string label_at_open;
    std::uint32_t hour = alarms::kNewAlarmHour;
    std::uint32_t minute = alarms::kNewAlarmMinute;
    model::Days days{};
};

}  // namespace record
