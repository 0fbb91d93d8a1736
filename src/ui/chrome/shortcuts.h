#pragma once

#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The keyboard shortcuts of the frame, before the views are laid out. Each does what its button
// does. None applies while a text field has the keyboard. While an alarm rings, Space and Escape
// are left to its window: Space activates its focused button, if any, and Escape does nothing (the
// window has no close button, and what it covers is no place for a key to act unseen).
void apply_shortcuts(record::VesperlyApp& app, kit::Ui& ui);

}  // namespace ui
