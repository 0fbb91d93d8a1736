#include "ui/widgets/toggle_row.h"

namespace ui::widgets {

void toggle_row(kit::Ui& ui, std::string_view label, bool& value) {
    kit::ButtonStyle style;
    style.size = ImVec2(ui.available().x, kit::kInteractiveHeight);
    style.selected = value;
    if (ui.button(label, style)) value = !value;
}

}  // namespace ui::widgets
