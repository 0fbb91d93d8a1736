#pragma once

#include "ui/kit/ui.h"

namespace ui::widgets {

struct DialogChoice {
    bool cancel = false;
    bool add = false;
};

// The bottom row of the New timer and New alarm editors: "Cancel" (110 × 44) at the left edge,
// "Add" (130 × 44) at the right edge.
DialogChoice dialog_buttons(kit::Ui& ui);

}  // namespace ui::widgets
