#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <imgui.h>

#include "clocks/wall_time.h"
#include "host/desktop.h"

namespace host {

// The keys of the program's shortcuts, as the keyboard layout names them (the key that types "l"
// is L wherever it sits).
enum class Key : std::uint8_t { Space, Escape, L, N, R, Digit1, Digit2, Digit3, Digit4 };

// A press of a shortcut key (not the repeats of a held key), with the modifiers held.
struct KeyPress {
    Key key;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
};

// What the frame cycle needs from the window it runs in, besides what the clocks tell the desktop.
// The SDL shell implements it for the real window; tests implement it to run whole frames without one.
class Platform : public Desktop {
public:
    // Input time of the current frame, in seconds since the shell started. It never goes back,
    // and it keeps counting while the computer sleeps.
    virtual double input_time() const = 0;
    // The wall clock and the local time zone, read once for the current frame.
    virtual clocks::WallTime wall_time() const = 0;
    // How far into its second the wall clock was at that reading, 0 to 1.
    virtual double wall_fraction() const { return 0.0; }
    // Asks for another frame as soon as possible: the next frame of an animation, at the
    // display's rate.
    virtual void request_repaint() = 0;
    // Asks for a frame at input time `at` (seconds), unless one comes earlier: something changes
    // then. Without any request the next frame waits for input.
    virtual void request_frame_at(double at) = 0;
    // Asks for a frame at input time `at` because the clocks change then (a countdown's next
    // second, an alarm's minute, the autosave): unlike request_frame_at, kept also while nothing
    // of the window can be seen, when what only shows on screen waits.
    virtual void request_step_at(double at) { request_frame_at(at); }
    // Hands an address to the desktop to open (hyperlinks).
    virtual void open_url(const std::string& address) = 0;
    // The shortcut keys pressed since the previous frame, in order.
    virtual std::span<const KeyPress> key_presses() const = 0;
    // How a texture is sampled: filtered between its texels, for a picture drawn at other sizes than
    // its own; or texel for pixel, unfiltered, for a picture made at the size it is drawn at (the
    // same pixels for far less work on a software renderer).
    enum class Sampling { Filtered, TexelForPixel };
    // Creates an edge-clamped RGBA texture; kept for the whole run.
    virtual ImTextureID create_texture(std::span<const std::uint8_t> rgba, int width, int height, Sampling sampling) = 0;
    // Gives a texture made by create_texture new pixels, and a new size.
    virtual void replace_texture(ImTextureID texture, std::span<const std::uint8_t> rgba, int width, int height) = 0;
    // A draw-list callback after which shapes are drawn without blending, until
    // ImDrawCallback_ResetRenderState: for opaque pixels that hide what is below them, the same
    // picture for less work. Null where there is nothing to save; shapes are then blended.
    virtual ImDrawCallback opaque_drawing() const { return nullptr; }
};

}  // namespace host
