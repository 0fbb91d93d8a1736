#pragma once

#include "app/app.h"
#include "ui/kit/ui.h"

namespace ui {

// The ringing window "Alarm", shown on every tab while an alarm rings: the time in large type, the
// label when there is one, and the buttons "Snooze" and "Stop".
void show_alarm_ring(app::VesperlyApp& app, kit::Ui& ui);

}  // namespace ui
