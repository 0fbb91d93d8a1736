#pragma once

#include <cstdint>

#include "pomodoro/records.h"

namespace ui {

// Each activity's colour (0xRRGGBB) where activities are told apart by colour: eight hues of
// about the lightness of the accent, readable on the dark background. Work is the accent itself.
std::uint32_t activity_colour(pomodoro::Activity a);

}  // namespace ui
