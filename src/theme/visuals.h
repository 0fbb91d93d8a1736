#pragma once

struct ImGuiStyle;

namespace theme {

// Installs the dark, violet-accented look: palette, widget colours, rounding and spacing.
// Every call writes the same constants, so calling it at the start of every frame changes nothing.
void setup_visuals(ImGuiStyle& style);

}  // namespace theme
