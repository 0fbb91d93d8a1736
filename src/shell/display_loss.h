#pragma once

namespace shell {

// The X server went away (the session ended, the display was closed): Xlib's own handler ends the
// program from whichever thread noticed, running the exit handlers, and another thread may do the
// same at that moment (a thread that wakes the window's loop reaches the X server too); two threads
// in exit() at once crash. With this the program ends at once instead, from the first thread that
// notices, with status 1 as before.
void end_when_the_display_is_lost();

}  // namespace shell
