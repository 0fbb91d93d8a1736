#pragma once

namespace shell {

// The desktop's scale on X11, read once at start-up: GDK_SCALE when it holds a number, otherwise
// Xft.dpi from the X server's resource database (96 dots per inch is 1), otherwise 1. Scales
// below 1 count as 1 and scales above 4 as 4. X11 windows are sized and pointed at in pixels, so
// the shell multiplies every size in points by this. (Wayland compositors scale windows
// themselves: there SDL gives window sizes in points and only the drawable in pixels.)
float x11_desktop_scale();

// A size in points as whole pixels at `scale`.
int to_pixels(int points, float scale);

}  // namespace shell
