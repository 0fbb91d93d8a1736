#include "ui/widgets/undo_bar.h"

#include <algorithm>

#include "i18n/text.h"

namespace ui::widgets {

bool undo_bar(kit::Ui& ui, std::string_view what) {
    // At the bottom of the space left, whatever the list above left of it.
    ui.space(std::max(ui.available().y - kUndoBarHeight, 0.0f));
    kit::FrameStyle style;
    style.fill = kit::rgb(kit::palette::kCard);
    style.inner_margin = kit::Margin::symmetric(14.0f, 8.0f);
    style.outline_width = 1.0f;
    style.outline = kit::rgb(kit::palette::kBorder);
    style.radius = 12.0f;
    auto bar = ui.frame(style);
    auto row = ui.row();
    ui.label(what, {15.0f, kit::rgb(kit::palette::kText)});
    auto right = ui.right_to_left();
    kit::ButtonStyle undo;
    undo.text_size = 15.0f;
    return ui.button("Undo", _("Undo"), undo);
}

}  // namespace ui::widgets
