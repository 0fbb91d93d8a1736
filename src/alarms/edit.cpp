#include "alarms/edit.h"

#include "lists/label.h"

namespace alarms {

void edit_alarm(model::Alarm& alarm, const AlarmChange& change, RungDays& rung) {
    if (auto label = lists::edited_label(change.label, change.label_at_open)) alarm.label = std::move(*label);
    if (alarm.hour != change.hour || alarm.minute != change.minute || alarm.days != change.days) rung.erase(alarm.id);
    alarm.hour = change.hour;
    alarm.minute = change.minute;
    alarm.days = change.days;
}

}  // namespace alarms
