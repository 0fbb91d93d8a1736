#pragma once

#include "app/app.h"
#include "labels/labels.h"
#include "ui/kit/ui.h"

namespace ui {

// The central panel: the active tab's view.
void show_content(app::VesperlyApp& app, kit::Ui& ui, const labels::Labels& labels);

}  // namespace ui
