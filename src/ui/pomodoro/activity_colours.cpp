#include "ui/pomodoro/activity_colours.h"

#include <array>

namespace ui {

namespace {

constexpr std::array<std::uint32_t, pomodoro::kActivityCount> kColours = {
    0x7C6CF0,  // Work: the accent violet
    0x5B9CF2,  // Reading: blue
    0x4CC3E0,  // Surfing: sky
    0x56C8BE,  // Meditation: teal
    0xE6B450,  // Study: amber
    0xE8707E,  // Deep work: coral
    0x8FCB6B,  // Rest: leaf green
    0xF08C4A,  // Exercise: orange
};

}  // namespace

std::uint32_t activity_colour(pomodoro::Activity a) {
    const std::size_t i = pomodoro::index(a);
    return i < kColours.size() ? kColours[i] : kColours[0];
}

}  // namespace ui
