#pragma once

#include <cstdint>
#include <string_view>

#include "ui/kit/ui.h"

namespace ui::widgets {

// One row: the label, a "−" button, the value with its suffix and a "+" button. The buttons move
// the value by `step` and keep it within [min, max]; "−" never wraps below zero. The label takes
// what the row leaves beside the buttons (at least its usual width), on two lines when it is
// longer; `label_width`, when given, is what it asks for instead of its own width, so that the
// rows of a group line up. Its identity is `id`, the same in every language.
void stepper_row(kit::Ui& ui, std::string_view id, std::string_view label, std::uint32_t& value, std::uint32_t min,
                 std::uint32_t max, std::uint32_t step, std::string_view suffix, float label_width = 0.0f);

// The value after "−": max(value − step, min), where value − step stops at 0.
std::uint32_t step_down(std::uint32_t value, std::uint32_t min, std::uint32_t step);
// The value after "+": min(value + step, max), without overflowing.
std::uint32_t step_up(std::uint32_t value, std::uint32_t max, std::uint32_t step);

}  // namespace ui::widgets
