#include "ui/kit/fonts.h"

#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <span>

#include "assets/assets.h"

namespace ui::kit {

namespace {

// Latin, Greek and Cyrillic letters, general punctuation (dashes, middle dot, quotes), the arrows
// and the minus sign of the buttons.
constexpr ImWchar kTextRanges[] = {
    0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2000, 0x206F, 0x2190, 0x2193, 0x2212, 0x2212, 0,
};
// Large sizes only ever show digits, punctuation and "+".
constexpr ImWchar kLargeRanges[] = {0x0020, 0x007E, 0};

struct FamilySpec {
    assets::Bytes (*data)();
    const char* name;
    std::span<const float> sizes;
};

constexpr float kRegularSizes[] = {11, 12, 13, 14, 15, 16, 18, 20, 22, 24, 28, 30, 34, 40, 46, 64};
constexpr float kMediumSizes[] = {13, 15, 16, 17, 18, 24, 32};
constexpr float kSemiBoldSizes[] = {22};

}  // namespace

Fonts Fonts::add_to_atlas(ImFontAtlas& atlas, float scale) {
    atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    const FamilySpec families[] = {
        {assets::font_inter_regular, "Inter", kRegularSizes},
        {assets::font_inter_medium, "InterMedium", kMediumSizes},
        {assets::font_inter_semibold, "InterSemiBold", kSemiBoldSizes},
    };
    Fonts fonts;
    for (std::size_t f = 0; f < 3; ++f) {
        const assets::Bytes bytes = families[f].data();
        for (float size : families[f].sizes) {
            ImFontConfig config;
            config.FontDataOwnedByAtlas = false;  // the bytes live in the executable
            config.OversampleH = 1;
            config.OversampleV = 1;
            config.PixelSnapH = false;
            ImStrncpy(config.Name, families[f].name, IM_ARRAYSIZE(config.Name));
            const ImWchar* ranges = size >= 28 ? kLargeRanges : kTextRanges;
            // ImGui never writes to the font data it does not own.
            void* data = const_cast<unsigned char*>(bytes.data());
            ImFont* font = bytes.empty() ? nullptr
                                         : atlas.AddFontFromMemoryTTF(data, static_cast<int>(bytes.size()),
                                                                      size * scale, &config, ranges);
            if (font == nullptr) continue;
            font->Scale = 1.0f / scale;
            fonts.bakes_[f].push_back({size, font});
        }
    }
    return fonts;
}

Font Fonts::get(Family family, float size) const {
    const auto& list = bakes_[static_cast<std::size_t>(family)];
    if (list.empty()) {
        if (family != Family::Proportional) return get(Family::Proportional, size);
        return {ImGui::GetFont(), size};
    }
    for (const Bake& bake : list) {
        if (bake.size >= size) return {bake.font, size};
    }
    return {list.back().font, size};
}

}  // namespace ui::kit
