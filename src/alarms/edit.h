#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "alarms/rule.h"
#include "model/alarm.h"

namespace alarms {

// The time "New alarm" offers when it first opens: 07:30 (later, the time chosen last).
inline constexpr std::uint32_t kNewAlarmHour = 7;
inline constexpr std::uint32_t kNewAlarmMinute = 30;

// A new alarm, switched on (and vibrating), with the id `next_id`, which advances; its label is
// the field's without white space at either end.
model::Alarm make_alarm(std::string_view label, std::uint32_t hour, std::uint32_t minute, model::Days days,
                        std::uint64_t& next_id);

// How an alarm rings: its choice of sound (empty for the default, a built-in sound's name, a
// file's path) and how long it rings and is snoozed, in minutes.
struct Ringing {
    std::string sound;
    std::uint32_t snooze_minutes = model::kDefaultAlarmMinutes;
    std::uint32_t ring_minutes = model::kDefaultAlarmMinutes;

    bool operator==(const Ringing&) const = default;
};

Ringing ringing_of(const model::Alarm& alarm);
// Gives the alarm its sound and lengths, each brought into 1..60 minutes.
void set_ringing(model::Alarm& alarm, const Ringing& ringing);

// What the Edit alarm window saves.
struct AlarmChange {
    std::string_view label;          // the label field as saved
    std::string_view label_at_open;  // and as it opened
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    model::Days days{};
};

// Applies an edit to an alarm in place: its id, its place in the list and whether it is on stay.
// A label left as it opened stays whole. An alarm whose time or days changed may ring again on a
// day it already rang (at its new time): it is forgotten in `rung`.
void edit_alarm(model::Alarm& alarm, const AlarmChange& change, RungDays& rung);

}  // namespace alarms
