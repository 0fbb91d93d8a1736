#pragma once

#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// Portrait: the activity's name, the switcher and the scene area below it.
void show_pomodoro(record::VesperlyApp& app, kit::Ui& ui);

// Landscape: a left column with the name, the switcher, the controls and the round texts; the
// scene area to its right.
void show_pomodoro_landscape(record::VesperlyApp& app, kit::Ui& ui);

// Width of the left column of the landscape layout in a region `width` wide (without the 18-point
// gap that follows it).
float landscape_column_width(float width);

}  // namespace ui
