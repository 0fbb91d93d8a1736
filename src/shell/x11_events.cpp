/*
 * Lets other parts of the shell see raw X events on SDL's own connection. The constructor installs
 * an SDL event filter and turns on system events; the filter offers each X event to the handlers
 * added through listen() and queues it only if one reports a change. select() widens what the
 * server sends, and without_errors() runs X calls that may fail.
 */
#include "shell/x11_events.h"

#include <SDL_syswm.h>

#include <utility>

// Last: it brings X11's macros.
#include <X11/Xlib.h>

namespace shell {

namespace {

// Shared by all calls of without_errors(), which therefore must not be nested: an inner call would
// reset the outer one's count.
int errors_seen = 0;

int count_error(Display*, XErrorEvent*) {
    ++errors_seen;
    return 0;
}

}  // namespace

std::unique_ptr<X11Events> X11Events::of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
    Display* display = info.info.x11.display;
    return std::make_unique<X11Events>(display, info.info.x11.window, DefaultRootWindow(display));
}

X11Events::X11Events(_XDisplay* display, WindowId window, WindowId root)
    : display_(display), window_(window), root_(root) {
    // SDL holds one event filter for the whole process, so only one object of this type can be in
    // use at a time.
    SDL_SetEventFilter(&X11Events::filter, this);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

X11Events::~X11Events() {
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    SDL_SetEventFilter(nullptr, nullptr);
}

void X11Events::select(WindowId window, long mask) {
    XWindowAttributes attributes{};
    long before = 0;
    // XSelectInput replaces this client's whole mask. SDL shares the connection, so its own
    // selection is read and kept, or it would stop getting its events.
    if (XGetWindowAttributes(display_, window, &attributes) != 0) before = attributes.your_event_mask;
    XSelectInput(display_, window, before | mask);
}

void X11Events::listen(Handler handler) { handlers_.push_back(std::move(handler)); }

// X errors arrive late. The first XSync lets errors of earlier requests reach the previous
// handler; the second waits for those of the call before that handler is put back.
bool X11Events::without_errors(const std::function<void()>& call) {
    XSync(display_, False);
    errors_seen = 0;
    const auto before = XSetErrorHandler(count_error);
    call();
    XSync(display_, False);
    XSetErrorHandler(before);
    return errors_seen == 0;
}

// Runs on the thread that adds the event: SDL's own for the X events, any thread for those another
// thread pushes, which pass untouched.
int X11Events::filter(void* self, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT) return 1;
    if (event->syswm.msg == nullptr || event->syswm.msg->subsystem != SDL_SYSWM_X11) return 0;
    const XEvent& x = event->syswm.msg->msg.x11.event;
    bool changed = false;
    // The handler stands before the ||, so every one of them runs even after an earlier one has
    // reported a change.
    for (const Handler& handler : static_cast<X11Events*>(self)->handlers_) changed = handler(x) || changed;
    return changed ? 1 : 0;
}

}  // namespace shell
