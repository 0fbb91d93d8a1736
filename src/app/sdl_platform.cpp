#include "app/sdl_platform.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace app {

namespace {

// Seconds since boot, the time asleep included: clocks keep counting across a suspend.
double boot_seconds() {
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

SdlPlatform::SdlPlatform(SDL_Window* window, Notifier& notifier)
    : window_(window), start_(boot_seconds()), notifier_(notifier) {}

SdlPlatform::~SdlPlatform() {
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
}

void SdlPlatform::begin_frame() {
    now_ = std::max(boot_seconds() - start_, now_);
    if (now_ - last_zone_check_ >= 1.0) {
        // The C library reads the zone once; look again (a cheap check of the zone file) so
        // that a change of the system's time zone shows within a second.
        tzset();
        last_zone_check_ = now_;
    }
    wall_ = clocks::local_wall_time(static_cast<std::int64_t>(std::time(nullptr)));
    notifier_.pump();
    repaint_ = false;
    frame_at_.reset();
}

void SdlPlatform::open_url(const std::string& address) { SDL_OpenURL(address.c_str()); }

void SdlPlatform::request_attention() {
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) == 0) SDL_FlashWindow(window_, SDL_FLASH_UNTIL_FOCUSED);
}

ImTextureID SdlPlatform::create_texture(std::span<const std::uint8_t> rgba, int width, int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The rows in rgba are tightly packed; a row length left set by another upload would make
    // OpenGL read them at the wrong stride.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    textures_.push_back(texture);
    // The id carries the OpenGL name itself, not an address.
    return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture));
}

ImDrawCallback SdlPlatform::opaque_drawing() const {
    return [](const ImDrawList*, const ImDrawCmd*) { glDisable(GL_BLEND); };
}

}  // namespace app
