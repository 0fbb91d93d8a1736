#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_opengl.h>

#include "app/program_clock.h"
#include "host/platform.h"

namespace shell {

// The real window's side of the frame cycle: the program's clocks read once a frame, the repaint
// request, links, the window's attention, the shortcut keys of the frame and the textures made on
// the GPU. Notifications go to the program's desktop, which outlives the window.
class SdlPlatform final : public host::Platform {
public:
    SdlPlatform(SDL_Window* window, program::ProgramClock& clock, host::Desktop& desktop);
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;
    ~SdlPlatform() override;

    // Reads the clocks for a new frame; the requests for the next frame start unset.
    void begin_frame();
    bool repaint_requested() const { return repaint_; }
    // The earliest input time a frame was asked for, if any, and the earliest the clocks asked for.
    std::optional<double> frame_requested_at() const { return frame_at_; }
    std::optional<double> step_requested_at() const { return step_at_; }
    // Shortcut keys: those pressed before a frame are its key presses.
    void add_key(const host::KeyPress& press) { keys_.push_back(press); }
    void forget_keys() { keys_.clear(); }

    double input_time() const override { return clock_.now(); }
    clocks::WallTime wall_time() const override { return clock_.wall(); }
    double wall_fraction() const override { return clock_.wall_fraction(); }
    void request_repaint() override { repaint_ = true; }
    void request_frame_at(double at) override { earliest(frame_at_, at); }
    void request_step_at(double at) override {
        earliest(frame_at_, at);
        earliest(step_at_, at);
    }
    void open_url(const std::string& address) override;
    void request_attention() override;
    void notify(const host::Notice& notice) override { desktop_.notify(notice); }
    bool choose_sound_file(const std::string& title) override { return desktop_.choose_sound_file(title); }
    std::optional<host::ChosenFile> take_chosen_file() override { return desktop_.take_chosen_file(); }
    host::FocusKept keep_focus(const host::FocusWanted& wanted) override { return desktop_.keep_focus(wanted); }
    std::span<const host::KeyPress> key_presses() const override { return keys_; }
    ImTextureID create_texture(std::span<const std::uint8_t> rgba, int width, int height, Sampling sampling) override;
    void replace_texture(ImTextureID texture, std::span<const std::uint8_t> rgba, int width, int height) override;
    ImDrawCallback opaque_drawing() const override;

private:
    static void earliest(std::optional<double>& kept, double at) {
        if (!kept || at < *kept) kept = at;
    }

    SDL_Window* window_;
    program::ProgramClock& clock_;
    host::Desktop& desktop_;
    bool repaint_ = true;
    std::optional<double> frame_at_;
    std::optional<double> step_at_;
    std::vector<GLuint> textures_;
    std::vector<host::KeyPress> keys_;
};

}  // namespace shell
