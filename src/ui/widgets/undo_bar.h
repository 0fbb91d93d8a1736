#pragma once

#include <string_view>

#include "ui/kit/ui.h"

namespace ui::widgets {

// Height of the bar, which a list leaves free at its bottom while it shows.
inline constexpr float kUndoBarHeight = 60.0f;

// The bar at the bottom of a tab after a delete: what was deleted ("“Tea” deleted") and "Undo".
// True when "Undo" was clicked. It sits at the bottom of the space left.
bool undo_bar(kit::Ui& ui, std::string_view what);

}  // namespace ui::widgets
