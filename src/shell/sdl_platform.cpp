/*
 * Carries out the frame cycle's requests through SDL and OpenGL. begin_frame() must run before a
 * frame's requests are made, since it clears those of the frame before; shortcut keys are left
 * alone there and go only with forget_keys(). The texture methods, and the destructor once
 * textures exist, need the window's OpenGL context current.
 */
#include "shell/sdl_platform.h"

#include <cstdint>

namespace shell {

SdlPlatform::SdlPlatform(SDL_Window* window, program::ProgramClock& clock, host::Desktop& desktop)
    : window_(window), clock_(clock), desktop_(desktop) {}

SdlPlatform::~SdlPlatform() {
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
}

void SdlPlatform::begin_frame() {
    clock_.read();
    repaint_ = false;
    frame_at_.reset();
    step_at_.reset();
}

void SdlPlatform::open_url(const std::string& address) { SDL_OpenURL(address.c_str()); }

void SdlPlatform::request_attention() {
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) == 0) SDL_FlashWindow(window_, SDL_FLASH_UNTIL_FOCUSED);
}

namespace {
GLuint texture_name(ImTextureID texture) { return static_cast<GLuint>(reinterpret_cast<std::intptr_t>(texture)); }

void fill_bound_texture(std::span<const std::uint8_t> rgba, int width, int height) {
    // Unpack settings belong to the context, and a row length left by another upload would skew
    // the picture. Rows are read as tightly packed: a width of 3 takes 12 bytes, already a
    // multiple of 4.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}
}  // namespace

ImTextureID SdlPlatform::create_texture(std::span<const std::uint8_t> rgba, int width, int height, Sampling sampling) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLint filter = sampling == Sampling::TexelForPixel ? GL_NEAREST : GL_LINEAR;
    // OpenGL's default minifying filter expects mipmaps, and with only level 0 filled the texture
    // would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    fill_bound_texture(rgba, width, height);
    textures_.push_back(texture);
    return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture));
}

void SdlPlatform::replace_texture(ImTextureID texture, std::span<const std::uint8_t> rgba, int width, int height) {
    // The texture's name, filter and wrapping stay, so IDs already handed out remain valid even
    // when the size changes.
    glBindTexture(GL_TEXTURE_2D, texture_name(texture));
    fill_bound_texture(rgba, width, height);
}

ImDrawCallback SdlPlatform::opaque_drawing() const {
    return [](const ImDrawList*, const ImDrawCmd*) { glDisable(GL_BLEND); };
}

}  // namespace shell
