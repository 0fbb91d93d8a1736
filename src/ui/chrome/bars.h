#pragma once

// Heights of the two bars around the content area.
namespace ui {
inline constexpr float kTopBarHeight = 64.0f;  // 10 + a 44-point row + 10
inline constexpr float kNavHeight = 60.0f;     // 6 + 48-point tabs + 6
}  // namespace ui
