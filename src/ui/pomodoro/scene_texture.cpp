/*
 * Turns a scene's PNG into a texture and keeps it in ImGui's storage, so that the work isn't
 * repeated every frame. Both entry points decode the picture, multiply its colours by alpha and
 * darken it. scene_texture uploads the result at its own size for filtered drawing;
 * scene_texture_at first resamples a crop to the exact pixel size wanted, and does so again when
 * the size or crop changes. Storage entries are kept per scene, with a separate set for each of
 * the two kinds. A null result means there is no texture, and show_scene then fills the area with
 * a plain shade.
 */
#include "ui/pomodoro/scene_texture.h"

#include <png.h>

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

namespace ui::scene {

namespace {

// Far beyond any picture of ours; keeps a corrupt header from asking for gigabytes.
constexpr png_uint_32 kMaxSide = 8192;

// Frees libpng's reading state on every path out of the decoder.
class PngImage {
public:
    PngImage() {
        // libpng's simplified API checks this field, so it has to be set before reading begins.
        image_.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free(&image_); }
    // A copy would share libpng's internal state, and both destructors would free it.
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
    png_image& get() { return image_; }

private:
    png_image image_{};
};

std::uint8_t scaled(std::uint8_t c, std::uint8_t a) {
    // Adding 127 rounds to nearest rather than down. A factor of 255 leaves c unchanged, and 200
    // scaled by 128 gives 100.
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
    // The name's hash seeds the hash of the scene's value, giving every pair of scene and purpose
    // its own key.
    return ImHashData(&value, sizeof value, ImHashStr(what));
}

}  // namespace

std::optional<Picture> decode_picture(std::span<const unsigned char> png) {
    if (png.empty()) return std::nullopt;
    PngImage reader;
    png_image& image = reader.get();
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return std::nullopt;
    // The sides are checked before the buffer is sized from them; returning here is fine, since
    // PngImage's destructor frees the reader.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        return std::nullopt;
    }
    // Has to come after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which counts bytes from it.
    image.format = PNG_FORMAT_RGBA;
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) return std::nullopt;
    // Premultiplies the colours: (200, 100, 50) at alpha 128 becomes (100, 50, 25). Opaque pixels
    // wouldn't change and are skipped.
    for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
        const std::uint8_t a = picture.rgba[i + 3];
        if (a != 255) scale_colour(&picture.rgba[i], a);
    }
    return picture;
}

void shade(Picture& picture, std::uint8_t alpha) {
    // On an opaque picture this equals drawing black at `alpha` over it; an alpha of 55 keeps
    // 200/255 of each colour. The pixels' own alpha is left alone.
    const auto keep = static_cast<std::uint8_t>(255 - alpha);
    for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) scale_colour(&picture.rgba[i], keep);
}

namespace {

// Where a pixel's centre falls between two texels of a row or column, as a filtered texture
// sampler finds it.
struct Between {
    int first = 0;
    int second = 0;
    float weight = 0.0f;  // of the second
};

std::vector<Between> sample_points(int texels, float from, float to, int pixels) {
    std::vector<Between> points(static_cast<std::size_t>(pixels));
    for (int i = 0; i < pixels; ++i) {
        const float u = from + (static_cast<float>(i) + 0.5f) / static_cast<float>(pixels) * (to - from);
        // Texel centres lie at half positions, hence the 0.5 taken off. Four texels shown whole on
        // two pixels give 0.5 and 2.5, an even mix of texels 0 and 1, then of 2 and 3. With as
        // many pixels as texels the weights are 0 and the texels come through unchanged.
        const float at = u * static_cast<float>(texels) - 0.5f;
        const float floor = std::floor(at);
        const int first = static_cast<int>(floor);
        // Past the rim both indices clamp to the same edge texel, so the weight no longer matters
        // there.
        points[static_cast<std::size_t>(i)] = {std::clamp(first, 0, texels - 1), std::clamp(first + 1, 0, texels - 1),
                                               at - floor};
    }
    return points;
}

// The scene's picture as the textures show it: decoded and shaded.
std::optional<Picture> shaded_picture(std::span<const unsigned char> png) {
    std::optional<Picture> picture = decode_picture(png);
    if (picture) shade(*picture, kShadeAlpha);
    return picture;
}

}  // namespace

// Bilinear resampling of the part between uv0 and uv1. It expects premultiplied colours, so that
// the hidden colour of transparent texels doesn't bleed into their neighbours. A size that isn't
// positive gives an empty picture.
Picture resampled(const Picture& picture, ImVec2 uv0, ImVec2 uv1, int width, int height) {
    Picture out;
    if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0) return out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Horizontal positions are the same for every row and vertical ones for every column, so each
    // set is computed once.
    const std::vector<Between> columns = sample_points(picture.width, uv0.x, uv1.x, width);
    const std::vector<Between> rows = sample_points(picture.height, uv0.y, uv1.y, height);
    const auto texel = [&](int x, int y, int c) {
        return static_cast<float>(
            picture.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x)) * 4 +
                         static_cast<std::size_t>(c)]);
    };
    // Moves through the output byte by byte, which relies on the loops running by row, column and
    // channel.
    std::uint8_t* px = out.rgba.data();
    for (const Between& row : rows) {
        for (const Between& column : columns) {
            for (int c = 0; c < 4; ++c) {
                const float top = std::lerp(texel(column.first, row.first, c), texel(column.second, row.first, c), column.weight);
                const float bottom =
                    std::lerp(texel(column.first, row.second, c), texel(column.second, row.second, c), column.weight);
                *px++ = static_cast<std::uint8_t>(std::clamp(std::lround(std::lerp(top, bottom, row.weight)), 0L, 255L));
            }
        }
    }
    return out;
}

ImTextureID scene_texture(ImGuiStorage& storage, host::Platform& platform, pomodoro::SceneId scene,
                          std::span<const unsigned char> png) {
    const ImGuiID texture_key = storage_key(scene, "scene texture");
    if (void* texture = storage.GetVoidPtr(texture_key); texture != nullptr) return texture;
    const ImGuiID tried_key = storage_key(scene, "scene texture tried");
    if (storage.GetBool(tried_key)) return nullptr;
    // Set before decoding, so a picture that fails is tried once and not again on every frame.
    storage.SetBool(tried_key, true);
    const std::optional<Picture> picture = shaded_picture(png);
    if (!picture) return nullptr;
    const ImTextureID texture =
        platform.create_texture(picture->rgba, picture->width, picture->height, host::Platform::Sampling::Filtered);
    storage.SetVoidPtr(texture_key, texture);
    return texture;
}

// Keeps one texture for each scene, together with the size and crop it was made for. If those
// match, the stored texture is returned; otherwise the PNG is decoded again and the pixels are
// replaced.
ImTextureID scene_texture_at(ImGuiStorage& storage, host::Platform& platform, pomodoro::SceneId scene,
                             std::span<const unsigned char> png, ImVec2 uv0, ImVec2 uv1, int width, int height) {
    if (width <= 0 || height <= 0 || width > static_cast<int>(kMaxSide) || height > static_cast<int>(kMaxSide)) {
        return nullptr;
    }
    const ImGuiID texture_key = storage_key(scene, "scene pixels");
    const ImGuiID width_key = storage_key(scene, "scene pixels width");
    const ImGuiID height_key = storage_key(scene, "scene pixels height");
    const ImGuiID crop_keys[] = {storage_key(scene, "scene pixels u0"), storage_key(scene, "scene pixels v0"),
                                 storage_key(scene, "scene pixels u1"), storage_key(scene, "scene pixels v1")};
    const float crop[] = {uv0.x, uv0.y, uv1.x, uv1.y};
    const auto same_crop = [&] {
        for (int i = 0; i < 4; ++i) {
            // A missing entry reads as -1, which no crop within 0..1 equals. Exact comparison
            // works because the stored values are the very ones passed in earlier.
            if (storage.GetFloat(crop_keys[i], -1.0f) != crop[i]) return false;
        }
        return true;
    };
    void* texture = storage.GetVoidPtr(texture_key);
    if (texture != nullptr && storage.GetInt(width_key) == width && storage.GetInt(height_key) == height && same_crop()) {
        return texture;
    }
    const ImGuiID tried_key = storage_key(scene, "scene pixels tried");
    // An earlier attempt only blocks further ones while there is no texture; once one exists, a
    // new size or crop has to get through.
    if (texture == nullptr && storage.GetBool(tried_key)) return nullptr;
    storage.SetBool(tried_key, true);
    const std::optional<Picture> picture = shaded_picture(png);
    if (!picture) return nullptr;
    const Picture made = resampled(*picture, uv0, uv1, width, height);
    if (texture != nullptr) {
        // The same handle stays in use after its pixels are replaced, so the entry under
        // texture_key needs no update.
        platform.replace_texture(texture, made.rgba, width, height);
    } else {
        // The pixels already have the size they are drawn at, so the texture is sampled texel for
        // pixel and the caller draws it whole, without the crop.
        texture = platform.create_texture(made.rgba, width, height, host::Platform::Sampling::TexelForPixel);
        storage.SetVoidPtr(texture_key, texture);
    }
    // Recorded only once the new pixels have been handed over; a failed decode returns earlier and
    // leaves the old values in place.
    storage.SetInt(width_key, width);
    storage.SetInt(height_key, height);
    for (int i = 0; i < 4; ++i) storage.SetFloat(crop_keys[i], crop[i]);
    return texture;
}

}  // namespace ui::scene
