/*
 * Holds the look and the measurements shared by the card grids: grid_columns picks the number of
 * columns from the window's shape, and card_width divides a row by it.
 */
#include "ui/widgets/card.h"

#include <algorithm>

namespace ui::widgets {

kit::FrameStyle card_frame() {
    kit::FrameStyle style;
    style.fill = kit::rgb(kit::palette::kCard);
    style.inner_margin = kit::Margin::all(14.0f);
    style.outline_width = 1.0f;
    style.outline = kit::rgb(kit::palette::kBorder);
    style.radius = 12.0f;
    return style;
}

float card_width(float row_width, int columns) {
    // A count of 0 or less is treated as one column, which also keeps zero out of the division
    // below.
    if (columns <= 1) return std::max(row_width, 0.0f);
    // There is one gap fewer than there are cards. If the item spacing were 8, two columns in 422
    // points would get (422 - 22) / 2 = 200 each.
    const float gaps = static_cast<float>(columns - 1) * (kCardGap + kit::kItemSpacing);
    return std::max((row_width - gaps) / static_cast<float>(columns), 0.0f);
}

int grid_columns(const kit::Ui& ui) { return ui.landscape() ? 2 : 1; }

void empty_state(kit::Ui& ui, std::string_view title, std::string_view hint) {
    auto column = ui.column(kit::Align::Center);
    ui.space(48.0f);
    ui.label(title, {16.0f, kit::rgb(kit::palette::kSecondary)});
    ui.space(6.0f);
    ui.label(hint, {13.0f, kit::rgb(kit::palette::kSecondary)});
}

}  // namespace ui::widgets
