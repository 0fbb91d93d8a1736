#pragma once

#include <string>
#include <string_view>

#include "ui/kit/ui.h"

namespace ui::widgets {

// The "Label (optional)" field of the timer and alarm editors: 16-point text on the card fill,
// at most lists::kLabelCharacters characters. With `take_focus` set it takes the keyboard (the
// editor has just opened) and clears the flag. True in the frame Enter was pressed in it.
bool label_field(kit::Ui& ui, std::string_view id, std::string& label, bool& take_focus);

}  // namespace ui::widgets
