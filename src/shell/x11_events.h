#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <SDL.h>

// Xlib's own names, without its macros.
union _XEvent;
struct _XDisplay;

namespace shell {

// The X11 events SDL does not turn into events of its own (a window covered by others, the
// desktop's settings, the workspace shown), for those parts of the shell that need them. SDL hands
// every X event over as an SDL_SYSWMEVENT once asked to; here each is offered to the handlers, and
// only one a handler says changed something stays in SDL's queue, so that the loop wakes for it and
// for nothing else (a desktop sends many: every window that opens, moves or takes the focus).
// Made where the window is on X11, and lives no longer than SDL's video.
class X11Events {
public:
    using Handler = std::function<bool(const _XEvent& event)>;
    using WindowId = unsigned long;

    // Nothing where the window is not an X11 one.
    static std::unique_ptr<X11Events> of(SDL_Window* window);
    ~X11Events();
    X11Events(const X11Events&) = delete;
    X11Events& operator=(const X11Events&) = delete;

    _XDisplay* display() const { return display_; }
    WindowId window() const { return window_; }
    WindowId root() const { return root_; }
    // Adds `mask` to the events this program hears of `window` (SDL's own selection kept).
    void select(WindowId window, long mask);
    // A handler is offered every X event; it returns whether the event changed what it keeps.
    void listen(Handler handler);
    // Runs `call` with X errors (a window destroyed meanwhile) ignored instead of ending the
    // program; true when none came.
    bool without_errors(const std::function<void()>& call);

    X11Events(_XDisplay* display, WindowId window, WindowId root);

private:
    static int filter(void* self, SDL_Event* event);

    _XDisplay* display_;
    WindowId window_;
    WindowId root_;
    std::vector<Handler> handlers_;
};

}  // namespace shell
