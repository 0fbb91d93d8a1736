#pragma once

#include "app/app.h"
#include "ui/kit/ui.h"

namespace ui {

// The Stopwatch tab: the running time, its buttons and the laps.
void show_stopwatch(app::VesperlyApp& app, kit::Ui& ui);

}  // namespace ui
