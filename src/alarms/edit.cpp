/*
 * Creates alarms and applies edits to them in place, keeping label, ringing lengths and the record
 * of days rung in step with each change.
 */
#include "alarms/edit.h"

#include "lists/label.h"

namespace alarms {

model::Alarm make_alarm(std::string_view label, std::uint32_t hour, std::uint32_t minute, model::Days days,
                        std::uint64_t& next_id) {
    model::Alarm alarm;
    alarm.id = next_id++;
    alarm.hour = hour;
    alarm.minute = minute;
    alarm.days = days;
    alarm.enabled = true;
    alarm.label = lists::trimmed_label(label);
    alarm.vibrate = true;
    return alarm;
}

// Filled by position: snooze comes before ring, and swapping the two would still compile.
Ringing ringing_of(const model::Alarm& alarm) { return {alarm.sound, alarm.snooze_minutes, alarm.ring_minutes}; }

void set_ringing(model::Alarm& alarm, const Ringing& ringing) {
    alarm.sound = ringing.sound;
    alarm.snooze_minutes = model::clamp_alarm_minutes(ringing.snooze_minutes);
    alarm.ring_minutes = model::clamp_alarm_minutes(ringing.ring_minutes);
}

void edit_alarm(model::Alarm& alarm, const AlarmChange& change, RungDays& rung) {
    if (auto label = lists::edited_label(change.label, change.label_at_open)) alarm.label = std::move(*label);
    // Must compare before the new values are stored below. Moving 07:30 to 08:00 forgets the
    // alarm's rung day; changing only the label keeps it.
    if (alarm.hour != change.hour || alarm.minute != change.minute || alarm.days != change.days) rung.erase(alarm.id);
    alarm.hour = change.hour;
    alarm.minute = change.minute;
    alarm.days = change.days;
}

}  // namespace alarms
