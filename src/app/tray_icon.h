#pragma once

#include <optional>
#include <span>
#include <vector>

#include "desktop/status_item.h"

namespace program {

// The program's icon for the tray, at 22, 32 and 48 pixels, from the pictures built into it; a
// picture that cannot be read is left out.
std::vector<desktop::IconPixmap> tray_icon();

// One PNG picture as the tray's ARGB32; none for bytes that are not a readable PNG.
std::optional<desktop::IconPixmap> icon_pixmap(std::span<const unsigned char> png);

}  // namespace program
