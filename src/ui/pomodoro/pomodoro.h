#pragma once

#include <string>

#include "host/platform.h"
#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The Pomodoro tab in portrait or landscape, and the Pomodoro settings window while it is open.
void show_pomodoro_tab(record::VesperlyApp& app, kit::Ui& ui);

// What the top bar of a landscape window tells of the cycle: its phase.
std::string pomodoro_status(const record::VesperlyApp& app);

// The tab's own key: Space starts or pauses the cycle.
void apply_pomodoro_key(record::VesperlyApp& app, kit::Ui& ui, host::Key key);

}  // namespace ui
