#include "ui/pomodoro/scene_texture.h"

#include <png.h>

#include <imgui_internal.h>

namespace ui::scene {

namespace {

// Far beyond any picture of ours; keeps a corrupt header from asking for gigabytes.
constexpr png_uint_32 kMaxSide = 8192;

// Frees libpng's reading state on every path out of the decoder.
class PngImage {
public:
    PngImage() {
        image_.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free(&image_); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
    png_image& get() { return image_; }

private:
    png_image image_{};
};

std::uint8_t scaled(std::uint8_t c, std::uint8_t a) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(c) * a + 127u) / 255u);
}

// Scales the colour channels of the RGBA pixel at `px` by factor / 255.
void scale_colour(std::uint8_t* px, std::uint8_t factor) {
    px[0] = scaled(px[0], factor);
    px[1] = scaled(px[1], factor);
    px[2] = scaled(px[2], factor);
}

ImGuiID storage_key(pomodoro::SceneId scene, const char* what) {
    const auto value = static_cast<unsigned char>(scene);
    return ImHashData(&value, sizeof value, ImHashStr(what));
}

}  // namespace

std::optional<Picture> decode_picture(std::span<const unsigned char> png) {
    if (png.empty()) return std::nullopt;
    PngImage reader;
    png_image& image = reader.get();
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return std::nullopt;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) return std::nullopt;
    for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
        const std::uint8_t a = picture.rgba[i + 3];
        if (a != 255) scale_colour(&picture.rgba[i], a);
    }
    return picture;
}

void shade(Picture& picture, std::uint8_t alpha) {
    const auto keep = static_cast<std::uint8_t>(255 - alpha);
    for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) scale_colour(&picture.rgba[i], keep);
}

ImTextureID scene_texture(ImGuiStorage& storage, host::Platform& platform, pomodoro::SceneId scene,
                          std::span<const unsigned char> png) {
    const ImGuiID texture_key = storage_key(scene, "scene texture");
    if (void* texture = storage.GetVoidPtr(texture_key); texture != nullptr) return texture;
    const ImGuiID tried_key = storage_key(scene, "scene texture tried");
    if (storage.GetBool(tried_key)) return nullptr;
    storage.SetBool(tried_key, true);
    std::optional<Picture> picture = decode_picture(png);
    if (!picture) return nullptr;
    shade(*picture, kShadeAlpha);
    const ImTextureID texture = platform.create_texture(picture->rgba, picture->width, picture->height);
    storage.SetVoidPtr(texture_key, texture);
    return texture;
}

}  // namespace ui::scene
