#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "lists/undo.h"
#include "ui/kit/ui.h"

namespace ui::widgets {

// Height of the bar, which a list leaves free at its bottom while it shows.
inline constexpr float kUndoBarHeight = 60.0f;

// What the user did with the bar.
struct UndoBarUse {
    bool undo = false;    // "Undo" was clicked
    bool in_use = false;  // the pointer is on the bar, or "Undo" has the keyboard focus
};

// The bar at the bottom of a tab after a delete: what was deleted ("“Tea” deleted") and "Undo".
// It sits at the bottom of the space left.
UndoBarUse undo_bar(kit::Ui& ui, std::string_view what);

// The bar of a deleted item while it can come back. Its time does not run out while it is in
// use, and a frame comes when it does. True when Undo put the item back where it stood.
template <typename Item>
bool offer_undo(kit::Ui& ui, lists::Deleted<Item>& deleted, std::vector<Item>& list, std::string_view what) {
    const UndoBarUse use = undo_bar(ui, what);
    if (use.in_use) lists::keep_while_in_use(deleted, ui.time());
    ui.redraw_at(deleted.until);
    if (!use.undo) return false;
    lists::undo_delete(list, deleted);
    return true;
}

}  // namespace ui::widgets
