#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <imgui.h>

#include "app/platform.h"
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

// The texture of a scene, decoded from `png` and created on the first call for that scene and kept
// in `storage` for the rest of the run. A picture that cannot be decoded is tried once and then
// drawn as nothing: the result is null.
ImTextureID scene_texture(ImGuiStorage& storage, app::Platform& platform, pomodoro::SceneId scene,
                          std::span<const unsigned char> png);

}  // namespace ui::scene
