#pragma once

#include <string_view>

#include "ui/kit/ui.h"

namespace ui::widgets {

// A full-width button that shows the selected look while `value` is on; a click flips it.
void toggle_row(kit::Ui& ui, std::string_view label, bool& value);

}  // namespace ui::widgets
