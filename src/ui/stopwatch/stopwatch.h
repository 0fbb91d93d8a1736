#pragma once

#include "host/platform.h"
#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The Stopwatch tab: the running time, its buttons and the laps.
void show_stopwatch(record::VesperlyApp& app, kit::Ui& ui);

// The tab's own keys: Space starts or stops, L takes a lap while it runs, R resets.
void apply_stopwatch_key(record::VesperlyApp& app, kit::Ui& ui, host::Key key);

}  // namespace ui
