#pragma once

#include <string_view>

#include "ui/kit/ui.h"

namespace ui::widgets {

// A full-width row: the label at the left, an on/off switch for `value` at the right; a click
// anywhere on the row flips it. Its identity is `id`, the same in every language.
void toggle_row(kit::Ui& ui, std::string_view id, std::string_view label, bool& value);

}  // namespace ui::widgets
