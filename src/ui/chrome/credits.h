#pragma once

#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The Credits window, while it is the open dialog (on every tab): centred, with a close button.
void show_credits_window(record::VesperlyApp& app, kit::Ui& ui);

// The body of the Credits window.
void show_credits(record::VesperlyApp& app, kit::Ui& ui);

}  // namespace ui
