#pragma once

#include <cstdint>
#include <string_view>

#include "ui/kit/ui.h"

namespace ui::widgets {

// A drum picker over 0 .. count − 1, 68 × 170 points, five rows visible. Drag it (with fling and
// spring-back), click a row above or below the centre, or scroll over it to change the value;
// with the keyboard on it, type the number ("15"), or step with Up and Down, Page Up and Page
// Down (ten at a time).
// `name` identifies the wheel within the enclosing layout and keeps its motion between frames.
void time_wheel(kit::Ui& ui, std::string_view name, std::uint32_t& value, std::uint32_t count);

// The ":" between two wheels.
void colon(kit::Ui& ui);

}  // namespace ui::widgets
