#pragma once

#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// "Start" or "Pause" (while running), white on the accent fill, `size` exactly; a click starts or
// pauses the cycle.
void main_button(record::VesperlyApp& app, kit::Ui& ui, ImVec2 size, float text_size);

// The row under the scene: the main button over half the width, "Skip" and "Reset" over a quarter
// each (more where their captions need it), with 10-point gaps; 46 high.
void controls_row(record::VesperlyApp& app, kit::Ui& ui);

// "Skip" and "Reset" buttons of the given size: end the phase, restart the cycle.
void skip_button(record::VesperlyApp& app, kit::Ui& ui, ImVec2 size, float text_size = kit::kBodySize);
void reset_button(record::VesperlyApp& app, kit::Ui& ui, ImVec2 size, float text_size = kit::kBodySize);

}  // namespace ui
