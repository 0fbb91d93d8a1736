#pragma once

#include <bitset>
#include <cstdint>
#include <chrono>
#include <functional>
#include <optional>

#include <SDL.h>

#include "redraw/picture_memory.h"
#include "shell/pointer_shapes.h"
#include "shell/sdl_platform.h"
#include "shell/screen_reader.h"
#include "shell/sdl_window.h"
#include "ui/kit/fonts.h"
#include "ui/kit/typing.h"
#include "ui/kit/ui.h"

namespace shell {

// The window's loop: wait for the next frame's moment or for input, hand the input over, run the
// frame cycle, put its picture on screen or skip it when it is the one already there, until the
// window is closed (or Ctrl+Q).
//
// Between changes the loop sleeps. A frame runs when input or any other event comes (one pushed by
// another thread wakes the loop for a frame), at the moment the frame before asked for (the
// clocks' next change, a caret's blink), and at the display's next tick while something animates
// on screen, a key or button is held, or the last frame changed the picture (so that a layout that
// takes two frames settles). Only a frame whose picture differs from the one on screen is drawn
// and swapped. Input runs a frame at once and brings the two after it forward too: the toolkit
// sees a press and a release that came together over two frames, and a click's effect on what the
// frame drew before the clicked item in the frame after that. Pointer motion alone shows at the
// next tick.
class EventLoop {
public:
    using Frame = std::function<void(ui::kit::Ui&)>;
    // Why the loop ended.
    enum class End : std::uint8_t {
        Closed,  // the window was closed (its close button, the window manager)
        Quit,    // Ctrl+Q, or stop(Quit)
    };

    // On X11 the loop waits on the window's connection itself, and on `wake_fd`, which other threads
    // write to bring a frame (SDL's own wait would have them reach the X server); elsewhere (-1)
    // they push an SDL event.
    EventLoop(SdlWindow& window, SdlPlatform& platform, ui::kit::Fonts& fonts, ui::kit::TextBridge& text,
              int wake_fd = -1);

    End run(const Frame& frame);
    // While screen readers read the window (null: they do not).
    void read_by(ScreenReader* reader) { reader_ = reader; }
    // Ends the loop after the frame under way.
    void stop(End end);

private:
    using Clock = std::chrono::steady_clock;
    // The input gathered for one frame.
    struct Gathered {
        std::bitset<SDL_NUM_SCANCODES> went_down;  // keys pressed since the last frame
        bool woken = false;                        // input that wants a frame at once
    };

    // When the next frame runs unless input comes first; time_point::max() when only input can
    // bring it.
    Clock::time_point wake_time() const;
    // Whether the next frame comes at the display's next tick.
    bool animating() const;
    // The moment of an input time (seconds), by the loop's clock.
    Clock::time_point at_input_time(double t) const;
    // Waits for the next frame and takes the input that came; false once the window closes.
    bool gather_input();
    // Waits until wake_time() or input; true when the wait ran out with nothing in the queue.
    bool wait_for_input(Gathered& in, SDL_Event& event);
    // Waits for an event until `deadline`, or for ever at time_point::max(); false when none came.
    bool next_event(SDL_Event& event, Clock::time_point deadline);
    bool wait_on_connection(SDL_Event& event, Clock::time_point deadline);
    bool take(const SDL_Event& event, Gathered& in);
    void use(const SDL_Event& event, Gathered& in);
    bool handle(const SDL_Event& event);
    void cycle(const Frame& frame);
    void tell_reader(ui::kit::Accessibility& accessible);
    void present_or_skip();
    void take_new_glyphs();
    void advance_tick(bool on_tick);

    SdlWindow& window_;
    SdlPlatform& platform_;
    int x11_fd_;   // the window's connection to the X server, waited on by the loop; -1 on Wayland
    int wake_fd_;  // an eventfd other threads write, waited on with it
    ui::kit::Fonts& fonts_;
    ui::kit::TextBridge& text_;
    ScreenReader* reader_ = nullptr;
    PointerShapes pointer_;
    redraw::PictureMemory on_screen_;
    Clock::duration frame_period_;
    Clock::time_point next_tick_;
    Clock::time_point last_frame_;
    bool running_ = true;
    End end_ = End::Closed;
    int whole_frames_ = 1;  // frames still to be drawn whole and shown, whatever changed
    bool picture_changed_ = true;
    int prompt_frames_ = 0;
    // ImGui sees only whether a key is down when the frame starts: a key pressed and released
    // between two frames (a quick tap) would be missed, so its release waits for the next one.
    std::optional<SDL_Event> held_release_;
};

}  // namespace shell
