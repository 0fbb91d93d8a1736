#pragma once

#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The "History" window, while it is the open dialog and the Pomodoro tab is shown: centred, with
// a close button, like the Pomodoro settings window. It draws the summary the record keeps and
// asks the history for a new one only when the window opens, a phase was kept or the day changed.
void show_history_window(record::VesperlyApp& app, kit::Ui& ui);

}  // namespace ui
