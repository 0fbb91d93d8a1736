#pragma once

#include "app/app.h"
#include "ui/kit/ui.h"

namespace ui {

// The Alarms tab: the alarm cards and the New alarm editor.
void show_alarms(app::VesperlyApp& app, kit::Ui& ui);

// Appends an alarm made from the editor's fields (switched on, no label, vibrate on), advances the
// id counter and clears the editor's days; the hour and minute stay for the next alarm.
void add_alarm(app::VesperlyApp& app);

}  // namespace ui
