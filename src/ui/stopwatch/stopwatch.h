#pragma once

#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The Stopwatch tab: the running time, its buttons and the laps.
void show_stopwatch(record::VesperlyApp& app, kit::Ui& ui);

}  // namespace ui
