#include "shell/display_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

namespace shell {

namespace {

int display_lost(Display*) { _exit(1); }

}  // namespace

void end_when_the_display_is_lost() { XSetIOErrorHandler(&display_lost); }

}  // namespace shell
