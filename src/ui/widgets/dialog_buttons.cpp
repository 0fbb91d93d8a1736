#include "ui/widgets/dialog_buttons.h"

#include <algorithm>

namespace ui::widgets {

DialogChoice dialog_buttons(kit::Ui& ui) {
    constexpr float kCancelWidth = 110.0f;
    constexpr float kAddWidth = 130.0f;
    constexpr float kHeight = 44.0f;
    DialogChoice choice;
    auto row = ui.row();
    kit::ButtonStyle cancel;
    cancel.size = ImVec2(kCancelWidth, kHeight);
    choice.cancel = ui.button("Cancel", cancel);
    ui.space(std::max(ui.available().x - kAddWidth - kit::kItemSpacing, 0.0f));
    kit::ButtonStyle add;
    add.size = ImVec2(kAddWidth, kHeight);
    choice.add = ui.button("Add", add);
    return choice;
}

}  // namespace ui::widgets
