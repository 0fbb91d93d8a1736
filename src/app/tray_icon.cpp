#include "app/tray_icon.h"

#include <png.h>

#include <optional>

#include "assets/assets.h"

namespace program {

namespace {

// The tray's sizes, and some room: a picture larger than this is no icon of ours.
constexpr png_uint_32 kMaxSide = 256;

// Frees libpng's reading state on every path out.
class PngReader {
public:
    PngReader() { image_.version = PNG_IMAGE_VERSION; }
    ~PngReader() { png_image_free(&image_); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    png_image& get() { return image_; }

private:
    png_image image_{};
};

}  // namespace

std::optional<desktop::IconPixmap> icon_pixmap(std::span<const unsigned char> png) {
    if (png.empty()) return std::nullopt;
    PngReader reader;
    png_image& image = reader.get();
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return std::nullopt;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) return std::nullopt;
    // A, R, G, B in each pixel's four bytes: ARGB32 in network byte order, as the tray reads it.
    image.format = PNG_FORMAT_ARGB;
    desktop::IconPixmap pixmap;
    pixmap.width = static_cast<std::int32_t>(image.width);
    pixmap.height = static_cast<std::int32_t>(image.height);
    pixmap.argb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixmap.argb.data(), 0, nullptr) == 0) return std::nullopt;
    return pixmap;
}

std::vector<desktop::IconPixmap> tray_icon() {
    std::vector<desktop::IconPixmap> sizes;
    for (const assets::Bytes png : assets::tray_icons()) {
        if (std::optional<desktop::IconPixmap> p = icon_pixmap(png)) sizes.push_back(std::move(*p));
    }
    return sizes;
}

}  // namespace program
