#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <imgui.h>

#include "engine/wall_time.h"

namespace app {

// What the frame cycle needs from the window it runs in. The SDL shell implements it for the real
// window; tests implement it to run whole frames without one.
class Platform {
public:
    virtual ~Platform() = default;
    // Input time of the current frame, in seconds since the shell started. It never goes back,
    // and it keeps counting while the computer sleeps.
    virtual double input_time() const = 0;
    // The wall clock and the local time zone, read once for the current frame.
    virtual engine::WallTime wall_time() const = 0;
    // Asks for another frame as soon as possible.
    virtual void request_repaint() = 0;
    // Hands an address to the desktop to open (hyperlinks).
    virtual void open_url(const std::string& address) = 0;
    // Asks the desktop to draw the user's attention to the window when it does not have the focus.
    virtual void request_attention() = 0;
    // Shows a desktop notification. Never waits; without a notification service nothing is shown
    // and nothing is reported.
    virtual void notify(const std::string& summary, const std::string& body) = 0;
    // Creates a linear-filtered, edge-clamped RGBA texture; kept for the whole run.
    virtual ImTextureID create_texture(std::span<const std::uint8_t> rgba, int width, int height) = 0;
    // A draw-list callback after which shapes are drawn without blending, until
    // ImDrawCallback_ResetRenderState: for opaque pixels that hide what is below them, the same
    // picture for less work. Null where there is nothing to save; shapes are then blended.
    virtual ImDrawCallback opaque_drawing() const { return nullptr; }
};

}  // namespace app
