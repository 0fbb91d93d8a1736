/*
 * Tracks whether drawing is worth while, by a different route on each window system. On X11,
 * events passed on by X11Events update two flags that hidden() combines with SDL's own window
 * flags. On Wayland, presenting() asks for a frame callback, and frame_done() clears it and pushes
 * an SDL event to wake the loop. The constructor picks the route; where neither applies, only
 * SDL's flags count.
 */
#include "shell/window_sight.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <optional>

// Last: it brings X11's macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace shell {

namespace {

constexpr unsigned long kAllWorkspaces = 0xFFFFFFFFUL;

// A CARDINAL property of one value, if the window has it.
std::optional<unsigned long> cardinal(Display* display, Window window, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data);
    std::optional<unsigned long> value;
    if (status == Success && type == XA_CARDINAL && format == 32 && count == 1 && data != nullptr) {
        // Xlib hands over 32-bit items as unsigned long, which may be 64 bits wide; the mask
        // leaves the 32 that count, so that the comparison with kAllWorkspaces holds.
        value = *reinterpret_cast<unsigned long*>(data) & 0xFFFFFFFFUL;
    }
    // Freed whatever the checks said: data can be returned even when the type or format does not
    // fit.
    if (data != nullptr) XFree(data);
    return value;
}

}  // namespace

WindowSight::WindowSight(SDL_Window* window, X11Events* x11) : window_(window), x11_(x11) {
    if (x11_ != nullptr) {
        Display* display = x11_->display();
        desktop_atom_ = XInternAtom(display, "_NET_WM_DESKTOP", False);
        current_desktop_atom_ = XInternAtom(display, "_NET_CURRENT_DESKTOP", False);
        // Events are selected before the first read below, so a workspace change in between still
        // arrives as an event.
        x11_->select(x11_->window(), VisibilityChangeMask);
        x11_->select(x11_->root(), PropertyChangeMask);
        // The handler keeps a pointer to this object, which must therefore be alive whenever X
        // events are delivered.
        x11_->listen([this](const XEvent& event) { return x11_event(event); });
        read_workspaces();
        return;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_WAYLAND) {
        surface_ = info.info.wl.surface;
        const Uint32 registered = SDL_RegisterEvents(1);
        // If SDL has no event number left, frame_event_ stays 0: presenting() then asks for no
        // callback and compositor_busy() stays false, so animations do not wait for a wake-up that
        // could not be sent.
        if (registered != static_cast<Uint32>(-1)) frame_event_ = registered;
    }
}

WindowSight::~WindowSight() {
    // A callback still pending would otherwise call frame_done() with a pointer to a destroyed
    // object.
    if (frame_callback_ != nullptr) wl_callback_destroy(frame_callback_);
}

bool WindowSight::hidden() const {
    const bool unmapped = (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    return unmapped || covered_ || other_workspace_;
}

bool WindowSight::is_frame_call(const SDL_Event& event) const {
    return frame_event_ != 0 && event.type == frame_event_;
}

// Has to be called before the frame is committed, since a frame request takes effect with the
// surface's next commit. One callback is pending at a time; frames shown meanwhile add none.
void WindowSight::presenting() {
    if (surface_ == nullptr || frame_event_ == 0 || frame_callback_ != nullptr) return;
    static const wl_callback_listener listener = {&WindowSight::frame_done};
    frame_callback_ = wl_surface_frame(surface_);
    if (frame_callback_ != nullptr) wl_callback_add_listener(frame_callback_, &listener, this);
}

void WindowSight::frame_done(void* self, wl_callback* callback, std::uint32_t) {
    WindowSight& sight = *static_cast<WindowSight*>(self);
    wl_callback_destroy(callback);
    // Cleared before the event is pushed, so the loop finds the compositor no longer busy when it
    // wakes, and the destructor does not destroy the callback twice.
    sight.frame_callback_ = nullptr;
    SDL_Event event{};
    event.type = sight.frame_event_;
    SDL_PushEvent(&event);
}

// Returns true only when a flag flipped. X11Events::filter() drops X events that changed nothing,
// so the loop is not woken for them.
bool WindowSight::x11_event(const XEvent& event) {
    if (event.type == VisibilityNotify && event.xvisibility.window == x11_->window()) {
        const bool covered = event.xvisibility.state == VisibilityFullyObscured;
        const bool changed = covered != covered_;
        covered_ = covered;
        return changed;
    }
    if (event.type == PropertyNotify) {
        const bool ours = event.xproperty.window == x11_->window() && event.xproperty.atom == desktop_atom_;
        const bool roots = event.xproperty.window == x11_->root() && event.xproperty.atom == current_desktop_atom_;
        if (!ours && !roots) return false;
        const bool before = other_workspace_;
        read_workspaces();
        return other_workspace_ != before;
    }
    return false;
}

void WindowSight::read_workspaces() {
    Display* display = x11_->display();
    std::optional<unsigned long> mine;
    std::optional<unsigned long> shown;
    // The window may be gone at the server by now, and Xlib's default error handler would end the
    // program.
    x11_->without_errors([&] {
        mine = cardinal(display, x11_->window(), desktop_atom_);
        shown = cardinal(display, x11_->root(), current_desktop_atom_);
    });
    // Hidden only if both numbers are known and differ: a window on 2 while 0 is shown counts as
    // elsewhere. With either property missing, or a window on all workspaces, it counts as here.
    other_workspace_ = mine && shown && *mine != kAllWorkspaces && *mine != *shown;
}

}  // namespace shell
