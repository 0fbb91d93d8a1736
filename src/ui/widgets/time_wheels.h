#pragma once

#include <cstdint>
#include <string_view>

#include "ui/kit/ui.h"

namespace ui::widgets {

// Hour and minute wheels, and a seconds wheel when `seconds` is given, separated by colons,
// centred in the width left, with their units ("h", "min", "s") under them. The wheels are named
// prefix + "_h", "_m" and "_s" and keep hours in 0..23, minutes and seconds in 0..59.
void time_wheels(kit::Ui& ui, std::string_view prefix, std::uint32_t& hours, std::uint32_t& minutes,
                 std::uint32_t* seconds);

}  // namespace ui::widgets
