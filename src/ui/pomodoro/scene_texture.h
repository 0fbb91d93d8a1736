#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <imgui.h>

#include "host/platform.h"
#include "pomodoro/records.h"

namespace ui::scene {

// A decoded picture: 8-bit RGBA rows, colour premultiplied by alpha.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Decodes PNG bytes to premultiplied RGBA; nothing for bytes that are not a readable PNG.
std::optional<Picture> decode_picture(std::span<const unsigned char> png);

// How dark the scene's shade is: black at this alpha over the whole picture.
inline constexpr std::uint8_t kShadeAlpha = 110;

// Lays black at `alpha` over the picture's colours, as blending a black fill of that alpha over it
// would (each channel times (255 - alpha) / 255, rounded). Opacity is kept: the scene pictures are
// opaque, and over an opaque pixel the fill leaves the opacity as it is.
void shade(Picture& picture, std::uint8_t alpha);

// The part of `picture` from uv0 to uv1 (its width and height as 0..1) made `width` × `height`
// pixels, as a filtered texture of the picture drawn at that size gives them: each pixel's centre
// between the four texels around it, weighted by its distance to them, the edges clamped.
Picture resampled(const Picture& picture, ImVec2 uv0, ImVec2 uv1, int width, int height);

// The texture of a scene, decoded from `png`, darkened by the scene's shade once here instead of
// by a fill over the picture in every frame, created on the first call for that scene and kept in
// `storage` for the rest of the run. A picture that cannot be decoded is tried once and then drawn
// as nothing: the result is null.
ImTextureID scene_texture(ImGuiStorage& storage, host::Platform& platform, pomodoro::SceneId scene,
                          std::span<const unsigned char> png);

// The same picture's part from uv0 to uv1 made at the `width` × `height` pixels it is drawn at,
// to be drawn texel for pixel (the same pixels as scene_texture drawn there, for far less work on
// a software renderer). Made again only when the size changes; one texture per scene, kept in
// `storage`. Null for a picture that cannot be decoded, or a size beyond any screen's.
ImTextureID scene_texture_at(ImGuiStorage& storage, host::Platform& platform, pomodoro::SceneId scene,
                             std::span<const unsigned char> png, ImVec2 uv0, ImVec2 uv1, int width, int height);

}  // namespace ui::scene
