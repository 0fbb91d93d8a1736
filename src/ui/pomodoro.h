#pragma once

#include "app/app.h"
#include "ui/kit/ui.h"

namespace ui {

// The Pomodoro tab in portrait or landscape, and the Pomodoro settings window while it is open.
void show_pomodoro_tab(app::VesperlyApp& app, kit::Ui& ui);

}  // namespace ui
