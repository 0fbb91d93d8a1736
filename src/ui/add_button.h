#pragma once

#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The floating "+" of the Timers and Alarms tabs, shown while no dialog is open and no alarm
// rings; it opens the new item's editor of the tab shown.
void show_add_button(record::VesperlyApp& app, kit::Ui& ui);

// Whether the add button is on screen (Ctrl+N does what it does, and only then).
bool add_button_shown(const record::VesperlyApp& app);

// What the add button and Ctrl+N open: the new item's editor of the tab shown.
void open_add_dialog(record::VesperlyApp& app);

}  // namespace ui
