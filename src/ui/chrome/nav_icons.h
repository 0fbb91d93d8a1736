#pragma once

#include <imgui.h>

#include "ui/kit/color.h"

// The tab icons, drawn from shapes around a centre at a size (points, y downwards).
namespace ui::nav {

void icon_pomodoro(ImDrawList& painter, kit::Color color, float cx, float cy, float size);
void icon_timer(ImDrawList& painter, kit::Color color, float cx, float cy, float size);
void icon_alarm(ImDrawList& painter, kit::Color color, float cx, float cy, float size);
void icon_stopwatch(ImDrawList& painter, kit::Color color, float cx, float cy, float size);

}  // namespace ui::nav
