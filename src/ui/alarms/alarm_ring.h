#pragma once

#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The ringing window "Alarm", shown on every tab while an alarm rings: the time in large type, the
// label when there is one, and the buttons "Snooze" and "Stop".
void show_alarm_ring(record::VesperlyApp& app, kit::Ui& ui);

}  // namespace ui
