#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_opengl.h>

#include "app/notifier.h"
#include "app/platform.h"

namespace app {

// The real window's side of the frame cycle: the input time (seconds since start, the time asleep
// included), the wall clock read once a frame, the repaint request, links, notifications, the
// window's attention, the shortcut keys of the frame and the textures made on the GPU.
class SdlPlatform final : public Platform {
public:
    // Notifications go through `notifier`, which outlives the window.
    SdlPlatform(SDL_Window* window, Notifier& notifier);
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;
    ~SdlPlatform() override;

    // Reads the clocks for a new frame and moves the notifications along; the requests for the
    // next frame start unset.
    void begin_frame();
    bool repaint_requested() const { return repaint_; }
    // The earliest input time a frame was asked for, if any.
    std::optional<double> frame_requested_at() const { return frame_at_; }
    // A notification is under way on the bus: frames move it along (begin_frame).
    bool notifying() const { return notifier_.pending() > 0; }
    // Shortcut keys: those pressed before a frame are its key presses.
    void add_key(const KeyPress& press) { keys_.push_back(press); }
    void forget_keys() { keys_.clear(); }

    double input_time() const override { return now_; }
    clocks::WallTime wall_time() const override { return wall_; }
    void request_repaint() override { repaint_ = true; }
    void request_frame_at(double at) override {
        if (!frame_at_ || at < *frame_at_) frame_at_ = at;
    }
    void open_url(const std::string& address) override;
    void request_attention() override;
    void notify(const std::string& summary, const std::string& body) override { notifier_.notify(summary, body); }
    std::span<const KeyPress> key_presses() const override { return keys_; }
    ImTextureID create_texture(std::span<const std::uint8_t> rgba, int width, int height) override;
    ImDrawCallback opaque_drawing() const override;

private:
    SDL_Window* window_;
    double start_;
    double now_ = 0.0;
    double last_zone_check_ = -10.0;
    clocks::WallTime wall_;
    Notifier& notifier_;
    bool repaint_ = true;
    std::optional<double> frame_at_;
    std::vector<GLuint> textures_;
    std::vector<KeyPress> keys_;
};

}  // namespace app
