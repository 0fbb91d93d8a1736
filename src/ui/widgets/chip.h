#pragma once

#include "ui/kit/style.h"

namespace ui::widgets {

// A chip of a row of choices (weekdays, durations): `width` wide, 13-point caption, outlined at
// rest and in the selected look while `on`, its caption dimmed while off.
inline kit::ButtonStyle chip(float width, bool on) {
    kit::ButtonStyle style;
    style.text_size = 13.0f;
    style.size = ImVec2(width, 0.0f);
    style.padding = ImVec2(4.0f, 10.0f);
    style.selectable = true;
    style.outlined = true;
    style.selected = on;
    if (!on) style.text_color = kit::rgb(kit::palette::kSecondary);
    return style;
}

}  // namespace ui::widgets
