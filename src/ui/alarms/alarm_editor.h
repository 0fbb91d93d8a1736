#pragma once

#include "model/alarm.h"
#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// Opens the Alarms tab's editor on a new alarm ("New alarm", the last time chosen).
void open_new_alarm(record::VesperlyApp& app);
// Opens the Alarms tab's editor on an existing alarm ("Edit alarm"), filled with its values.
void open_alarm_edit(record::VesperlyApp& app, const model::Alarm& alarm);

// Closes the editor (its Cancel, Escape); a sound it was playing stops.
void close_alarm_editor(record::VesperlyApp& app);
// The New alarm or Edit alarm window, while the Alarms tab's editor is open.
void show_alarm_editor(record::VesperlyApp& app, kit::Ui& ui);

// Appends an alarm made from the New alarm editor's fields (see alarms::make_alarm) and clears
// their label and days; the hour and minute stay for the next alarm.
void add_alarm(record::VesperlyApp& app);

// Saves the Edit alarm window's fields into its alarm (see alarms::edit_alarm); false when the
// alarm is gone.
bool save_alarm_edit(record::VesperlyApp& app);

}  // namespace ui
