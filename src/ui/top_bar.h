#pragma once

#include "labels/labels.h"
#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The top panel: the active tab's title, and the Credits and Settings buttons.
void show_top_bar(record::VesperlyApp& app, kit::Ui& ui, const labels::Labels& labels);

}  // namespace ui
