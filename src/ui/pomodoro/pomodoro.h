#pragma once

#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The Pomodoro tab in portrait or landscape, and the Pomodoro settings window while it is open.
void show_pomodoro_tab(record::VesperlyApp& app, kit::Ui& ui);

}  // namespace ui
