#pragma once

#include "app/app.h"
#include "labels/labels.h"
#include "ui/kit/ui.h"

namespace ui {

// The bottom panel: four icon tabs that switch active_tab.
void show_nav(app::VesperlyApp& app, kit::Ui& ui, const labels::Labels& labels);

}  // namespace ui
