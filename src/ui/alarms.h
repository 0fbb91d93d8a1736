#pragma once

#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The Alarms tab: the alarm cards and the New alarm editor.
void show_alarms(record::VesperlyApp& app, kit::Ui& ui);

// Appends an alarm made from the editor's fields (switched on, no label, vibrate on), advances the
// id counter and clears the editor's days; the hour and minute stay for the next alarm.
void add_alarm(record::VesperlyApp& app);

}  // namespace ui
