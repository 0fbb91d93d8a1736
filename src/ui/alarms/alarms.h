#pragma once

#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The Alarms tab: the list of alarm cards (only the rows on screen are built), the bar that
// undoes a delete, and the tab's editor.
void show_alarms(record::VesperlyApp& app, kit::Ui& ui);

}  // namespace ui
