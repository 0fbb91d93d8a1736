#pragma once

#include <cstddef>

#include "pomodoro/records.h"
#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The activity switcher: "‹", a track with one dot per chain entry, "›". The arrows and dots
// select chain entries; the current activity's dot is the large violet one.
void mode_strip(record::VesperlyApp& app, kit::Ui& ui);

namespace strip {

// Index of the current activity in the chain: its first occurrence, 0 when it is missing.
std::size_t current_position(const pomodoro::Chain& chain, pomodoro::Activity activity);

// Horizontal centre of dot j of n on a track from x0 to x1.
float dot_x(float x0, float x1, std::size_t j, std::size_t n);

}  // namespace strip

}  // namespace ui
