#pragma once

#include <initializer_list>
#include <string_view>

#include "ui/kit/ui.h"

namespace ui::widgets {

// A button of a row as the row lays it out: its caption (each one it may show, "Start" and
// "Pause" say) and its width.
struct RowButton {
    std::initializer_list<std::string_view> captions;
    float width;
};

// The one text size, at most `size`, at which every caption of a row of buttons fits its button,
// so that the row keeps one size of text where a caption in the user's language is long.
float row_caption_size(kit::Ui& ui, std::initializer_list<RowButton> buttons, float size);

// How wide a button has to be for its caption at `size`, with `padding` at either side.
float caption_width(kit::Ui& ui, std::string_view caption, float size, float padding = kit::kButtonPadding.x);

}  // namespace ui::widgets
