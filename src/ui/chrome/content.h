#pragma once

#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The central panel: the active tab's view.
void show_content(record::VesperlyApp& app, kit::Ui& ui);

}  // namespace ui
