#pragma once

#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The keyboard shortcuts of the frame, before the views are laid out. Each does what its button
// does. While a text field has the keyboard it takes the plain keys (Space, L, R), and the others
// (Alt+1..4, Ctrl+N, Escape) act at once: a dialog closes with the first Escape. While an alarm rings, Space and Escape
// are left to its window: Space activates its focused button, if any, and Escape does nothing (the
// window has no close button, and what it covers is no place for a key to act unseen).
void apply_shortcuts(record::VesperlyApp& app, kit::Ui& ui);

}  // namespace ui
