#pragma once

#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The top panel: the active tab's title, the Credits button, and on the Pomodoro tab the Settings
// and History buttons.
void show_top_bar(record::VesperlyApp& app, kit::Ui& ui);

}  // namespace ui
