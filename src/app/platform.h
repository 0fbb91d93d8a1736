#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <imgui.h>

namespace app {

// What the frame cycle needs from the window it runs in. The SDL shell implements it for the real
// window; tests implement it to run whole frames without one.
class Platform {
public:
    virtual ~Platform() = default;
    // Monotonic input time of the current frame, in seconds since the shell started.
    virtual double input_time() const = 0;
    // Asks for another frame as soon as possible.
    virtual void request_repaint() = 0;
    // Hands an address to the desktop to open (hyperlinks).
    virtual void open_url(const std::string& address) = 0;
    // Creates a linear-filtered, edge-clamped RGBA texture; kept for the whole run.
    virtual ImTextureID create_texture(std::span<const std::uint8_t> rgba, int width, int height) = 0;
};

}  // namespace app
