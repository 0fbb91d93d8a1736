#pragma once

#include <cstdint>

#include <SDL.h>

#include "shell/x11_events.h"

struct wl_callback;
struct wl_surface;

namespace shell {

// Whether what the window draws can be seen, so that nothing moves where nobody sees it.
// - SDL tells of a window that is unmapped, minimised (also a compositing window manager's
//   _NET_WM_STATE_HIDDEN) or on a workspace a window manager hides by unmapping it;
// - on X11, VisibilityNotify tells of a window that others cover wholly (a compositing manager
//   never says so: it draws every window), and the window's _NET_WM_DESKTOP against the root's
//   _NET_CURRENT_DESKTOP of one shown on another workspace that stays mapped;
// - on Wayland, where a client hears none of this, the compositor's frame callback tells that it
//   took the last frame shown: until it comes (a window minimised, covered, on another workspace),
//   no frame is drawn for an animation. Its coming wakes the loop through an SDL event of its own.
class WindowSight {
public:
    // `x11` is the window's X11 events, null where the window is not an X11 one.
    WindowSight(SDL_Window* window, X11Events* x11);
    ~WindowSight();
    WindowSight(const WindowSight&) = delete;
    WindowSight& operator=(const WindowSight&) = delete;

    // Nothing drawn in the window is seen.
    bool hidden() const;
    // The compositor has not yet taken the last frame shown: an animation waits for it.
    bool compositor_busy() const { return frame_callback_ != nullptr; }
    // Whether an SDL event is the compositor's call for the next frame, which the loop takes as a
    // moment to look at its animations again, not as input.
    bool is_frame_call(const SDL_Event& event) const;
    // A frame is about to be shown.
    void presenting();

private:
    bool x11_event(const union _XEvent& event);
    void read_workspaces();
    static void frame_done(void* self, wl_callback* callback, std::uint32_t time);

    SDL_Window* window_;
    X11Events* x11_;
    bool covered_ = false;           // X11: VisibilityFullyObscured
    bool other_workspace_ = false;   // X11: _NET_WM_DESKTOP is not the one shown
    unsigned long desktop_atom_ = 0;  // _NET_WM_DESKTOP
    unsigned long current_desktop_atom_ = 0;  // _NET_CURRENT_DESKTOP
    wl_surface* surface_ = nullptr;  // Wayland
    wl_callback* frame_callback_ = nullptr;
    std::uint32_t frame_event_ = 0;
};

}  // namespace shell
