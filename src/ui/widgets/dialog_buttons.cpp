/*
 * Draws a dialog's bottom row of two fixed-size buttons and reports which one was clicked in this
 * frame; the Cancel and Add form only supplies ids and captions.
 */
#include "ui/widgets/dialog_buttons.h"

#include <algorithm>

#include "i18n/text.h"

namespace ui::widgets {

DialogChoice dialog_buttons(kit::Ui& ui) {
    const ButtonPair pair = button_pair(ui, "Cancel", _("Cancel"), "Add", _("Add"));
    return {pair.left, pair.right};
}

ButtonPair button_pair(kit::Ui& ui, std::string_view left_id, std::string_view left, std::string_view right_id,
                       std::string_view right) {
    constexpr float kLeftWidth = 110.0f;
    constexpr float kRightWidth = 130.0f;
    constexpr float kHeight = 44.0f;
    ButtonPair pair;
    auto row = ui.row();
    kit::ButtonStyle left_style;
    left_style.size = ImVec2(kLeftWidth, kHeight);
    pair.left = ui.button(left_id, left, left_style);
    // The gap pushes the right button to the edge: with 400 points left and a spacing of 8, 400 −
    // 130 − 8 = 262. It stops at 0 in a narrow dialog.
    ui.space(std::max(ui.available().x - kRightWidth - kit::kItemSpacing, 0.0f));
    kit::ButtonStyle right_style;
    right_style.size = ImVec2(kRightWidth, kHeight);
    pair.right = ui.button(right_id, right, right_style);
    return pair;
}

}  // namespace ui::widgets
