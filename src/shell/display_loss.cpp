#include "shell/display_loss.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <thread>
#include <utility>

namespace shell {

namespace {

// Xlib's handler reaches nothing but what is global.
std::function<void()> on_loss;
std::thread::id main_thread;

int display_lost(Display*) {
    if (std::this_thread::get_id() == main_thread && on_loss) {
        // Once: whatever runs from here must not meet the loss again.
        const std::function<void()> lost = std::exchange(on_loss, nullptr);
        lost();
    }
    _exit(1);
}

}  // namespace

void when_the_display_is_lost(std::function<void()> lost) {
    on_loss = std::move(lost);
    main_thread = std::this_thread::get_id();
    XSetIOErrorHandler(&display_lost);
}

int x11_connection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return -1;
    return ConnectionNumber(info.info.x11.display);
}

}  // namespace shell
