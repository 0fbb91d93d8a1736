#include "ui/kit/fonts.h"

#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <span>

#include "assets/assets.h"

namespace ui::kit {

namespace {

// Text typed by the user (timer labels, the search and label fields) may be in any European
// script: Latin, Greek and Cyrillic letters and general punctuation.
constexpr ImWchar kUserTextRanges[] = {
    0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2000, 0x206F, 0x2190, 0x2193, 0x2212, 0x2212, 0,
};
// The program's own texts: ASCII, the middle dot, the em dash, the switcher's angle quotes, the
// chain's arrows and the stepper's minus sign.
constexpr ImWchar kOwnTextRanges[] = {
    0x0020, 0x007E, 0x00B7, 0x00B7, 0x2014, 0x2014, 0x2039, 0x203A, 0x2190, 0x2193, 0x2212, 0x2212, 0,
};
// Large sizes only ever show digits, punctuation and "+".
constexpr ImWchar kLargeRanges[] = {0x0020, 0x007E, 0};

// Sizes at which user text is shown: timer labels (14), the search box (15), the label field (16).
bool shows_user_text(float size) { return size >= 14.0f && size <= 16.0f; }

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
            const ImWchar* ranges = size >= 28                                   ? kLargeRanges
                                    : f == 0 && shows_user_text(size) ? kUserTextRanges
                                                                       : kOwnTextRanges;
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
