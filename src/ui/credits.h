#pragma once

#include "app/app.h"
#include "ui/kit/ui.h"

namespace ui {

// The body of the Credits window.
void show_credits(app::VesperlyApp& app, kit::Ui& ui);

}  // namespace ui
