#pragma once

#include <string_view>

#include "ui/kit/ui.h"

namespace ui::widgets {

struct DialogChoice {
    bool cancel = false;
    bool add = false;
};

// The bottom row of the New timer and New alarm editors: "Cancel" (110 × 44) at the left edge,
// "Add" (130 × 44) at the right edge.
DialogChoice dialog_buttons(kit::Ui& ui);

// What the two buttons of a dialog's bottom row did.
struct ButtonPair {
    bool left = false;
    bool right = false;
};

// A dialog's bottom row: `left` (110 × 44) at the left edge, `right` (130 × 44) at the right edge.
// Each button has its identity (`left_id`, `right_id`) apart from its caption, the same in every
// language.
ButtonPair button_pair(kit::Ui& ui, std::string_view left_id, std::string_view left, std::string_view right_id,
                       std::string_view right);

}  // namespace ui::widgets
