#pragma once

#include <string_view>

#include "ui/kit/ui.h"

namespace ui::widgets {

// The frame of an alarm or timer card: #1A1A24 fill, 1-point #2A2A3A outline, 14-point margin,
// corner radius 12.
kit::FrameStyle card_frame();

// The width of one card in a grid row of `columns` cards, sharing `row_width` equally after the
// item spacing and the extra 14-point gap between neighbouring cards.
float card_width(float row_width, int columns);

// The extra gap between two cards of a grid row (on top of the item spacing).
inline constexpr float kCardGap = 14.0f;

// Columns of the alarm and timer grids: two when the window is wider than tall.
int grid_columns(const kit::Ui& ui);

// The text of an empty list: a title and a hint, centred, 48 points below the top.
void empty_state(kit::Ui& ui, std::string_view title, std::string_view hint);

}  // namespace ui::widgets
