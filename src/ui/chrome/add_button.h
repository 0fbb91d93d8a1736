#pragma once

#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The round "+" of the Timers and Alarms tabs, in the top bar where it covers nothing. It shows
// while the tab shown has no editor of its own open, no window-wide dialog is over it and no
// alarm rings, and opens that tab's New timer or New alarm editor.
void show_add_button(record::VesperlyApp& app, kit::Ui& ui);

// Whether the add button is on screen (Ctrl+N does what it does, and only then).
bool add_button_shown(const record::VesperlyApp& app);
// Its width in the top bar: 0 when it does not show.
float add_button_width(const record::VesperlyApp& app);

// What the add button and Ctrl+N open: the new item's editor of the tab shown.
void open_add_dialog(record::VesperlyApp& app);

}  // namespace ui
