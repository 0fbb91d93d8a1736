#pragma once

#include <functional>

#include <SDL.h>

namespace shell {

// The X server went away (the session ended, the server crashed): Xlib's own handler would end the
// program from whichever thread noticed, losing what the program held. With this, the first time
// the main thread notices (the window's loop is the only one that talks to the X server: it waits
// on the connection itself) `lost` runs there instead, in the middle of whatever call to the X
// server failed: nothing of the window may be touched any more. It is meant not to return (the
// program goes on in a run of its own without a window); when it does, or when another thread
// notices, the program ends at once with status 1, as Xlib would have ended it. Set while a
// window is open, on the main thread.
void when_the_display_is_lost(std::function<void()> lost);

// The descriptor of the window's connection to the X server; -1 for a window on Wayland.
int x11_connection(SDL_Window* window);

}  // namespace shell
