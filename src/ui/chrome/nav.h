#pragma once

#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The bottom panel: four icon tabs that switch active_tab.
void show_nav(record::VesperlyApp& app, kit::Ui& ui);

}  // namespace ui
