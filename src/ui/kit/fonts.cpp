#include "ui/kit/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <algorithm>
#include <span>
#include <utility>

#include <unicode/utf8.h>

#include "assets/assets.h"
#include "i18n/messages.h"
#include "ui/kit/fallback_glyphs.h"
#include "ui/kit/utf8.h"
#include "ui/kit/visual_order.h"

namespace ui::kit {

namespace {

// The program's own texts: ASCII, the middle dot, the em dash, the switcher's angle quotes, the
// chain's arrows and the stepper's minus sign.
constexpr ImWchar kOwnTextRanges[] = {
    0x0020, 0x007E, 0x00B7, 0x00B7, 0x2014, 0x2014, 0x2039, 0x203A, 0x2190, 0x2193, 0x2212, 0x2212, 0,
};
// Large sizes only ever show digits, punctuation and "+".
constexpr ImWchar kLargeRanges[] = {0x0020, 0x007E, 0};

constexpr FT_ULong kPrivateUse = 0xE000;

// Glyph ranges (pairs, then 0) of the characters in either list of ranges.
std::vector<ImWchar> merged(const std::vector<ImWchar>& a, const std::vector<ImWchar>& b) {
    std::vector<std::pair<ImWchar, ImWchar>> pairs;
    for (const auto* list : {&a, &b}) {
        for (std::size_t i = 0; i + 1 < list->size(); i += 2) pairs.emplace_back((*list)[i], (*list)[i + 1]);
    }
    std::sort(pairs.begin(), pairs.end());
    std::vector<ImWchar> out;
    for (const auto& [first, last] : pairs) {
        if (!out.empty() && first <= out.back() + 1) {
            out.back() = std::max(out.back(), last);
        } else {
            out.push_back(first);
            out.push_back(last);
        }
    }
    out.push_back(0);
    return out;
}

// Glyph ranges of the characters of `characters` (ascending) that Inter has (`inter`, ranges).
std::vector<ImWchar> ranges_in_inter(std::u32string_view characters, const std::vector<ImWchar>& inter) {
    std::vector<ImWchar> out;
    for (const char32_t c : characters) {
        if (c < 0x20 || c >= kPrivateUse) continue;
        const auto w = static_cast<ImWchar>(c);
        bool has = false;
        for (std::size_t i = 0; i + 1 < inter.size() && !has; i += 2) has = inter[i] <= w && w <= inter[i + 1];
        if (!has) continue;
        if (!out.empty() && out.back() + 1 == w) {
            out.back() = w;
        } else {
            out.push_back(w);
            out.push_back(w);
        }
    }
    return out;
}

// Sizes at which user text is shown: timer labels (14), the search box (15), the label field (16).
bool shows_user_text(float size) { return size >= 14.0f && size <= 16.0f; }

// Every character the font has a glyph for below the private-use area, as ImGui glyph ranges
// (pairs, then 0). Inter's private-use glyphs mean nothing in typed text, and the few characters
// above them (half marks, the zero-width no-break space) would stretch each bake's lookup tables
// to the whole 16-bit range; should they appear, they come the way of any other character Inter
// lacks. Falls back on the own-text ranges when the font cannot be read.
std::vector<ImWchar> all_characters(assets::Bytes font) {
    std::vector<ImWchar> ranges;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) == 0) {
        if (FT_New_Memory_Face(library, font.data(), static_cast<FT_Long>(font.size()), 0, &face) == 0) {
            FT_UInt index = 0;
            for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index)) {
                if (c < 0x20 || c >= kPrivateUse) continue;
                const auto w = static_cast<ImWchar>(c);
                if (!ranges.empty() && ranges.back() + 1 == w) {
                    ranges.back() = w;
                } else {
                    ranges.push_back(w);
                    ranges.push_back(w);
                }
            }
            FT_Done_Face(face);
        }
        FT_Done_FreeType(library);
    }
    if (ranges.empty()) ranges.assign(std::begin(kOwnTextRanges), std::end(kOwnTextRanges) - 1);
    ranges.push_back(0);
    return ranges;
}

struct FamilySpec {
    assets::Bytes (*data)();
    const char* name;
    std::span<const float> sizes;
};

constexpr float kRegularSizes[] = {11, 12, 13, 14, 15, 16, 18, 20, 22, 24, 28, 30, 34, 40, 46, 64};
constexpr float kMediumSizes[] = {13, 15, 16, 17, 18, 24, 32};
constexpr float kSemiBoldSizes[] = {22};

}  // namespace

Fonts::Fonts() = default;
Fonts::Fonts(Fonts&&) noexcept = default;
Fonts& Fonts::operator=(Fonts&&) noexcept = default;
Fonts::~Fonts() = default;

Fonts Fonts::add_to_atlas(ImFontAtlas& atlas, float scale, std::unique_ptr<FontFinder> finder) {
    atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    const FamilySpec families[] = {
        {assets::font_inter_regular, "Inter", kRegularSizes},
        {assets::font_inter_medium, "InterMedium", kMediumSizes},
        {assets::font_inter_semibold, "InterSemiBold", kSemiBoldSizes},
    };
    Fonts fonts;
    fonts.fallback_ = std::make_unique<FallbackGlyphs>(std::move(finder));
    fonts.order_ = std::make_unique<VisualOrder>();
    fonts.inter_ranges_ = all_characters(assets::font_inter_regular());
    // The program's own texts in the user's language: the characters of its catalogue that
    // Inter has are baked at every size like the English ones (the others, Han and kana say, come
    // the fallback's way).
    fonts.own_ranges_ = merged(std::vector<ImWchar>(std::begin(kOwnTextRanges), std::end(kOwnTextRanges) - 1),
                               ranges_in_inter(i18n::catalogue_characters(), fonts.inter_ranges_));
    fonts.fallback_->reserve(atlas, scale);
    for (std::size_t f = 0; f < 3; ++f) {
        const assets::Bytes bytes = families[f].data();
        for (float size : families[f].sizes) {
            ImFontConfig config;
            config.FontDataOwnedByAtlas = false;  // the bytes live in the executable
            config.OversampleH = 1;
            config.OversampleV = 1;
            config.PixelSnapH = false;
            ImStrncpy(config.Name, families[f].name, IM_ARRAYSIZE(config.Name));
            const ImWchar* ranges = size >= 28                        ? kLargeRanges
                                    : f == 0 && shows_user_text(size) ? fonts.inter_ranges_.data()
                                                                       : fonts.own_ranges_.data();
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

std::string_view Fonts::prepare(ImFont* font, std::string_view text, std::string& scratch) {
    if (!fallback_ || font == nullptr) return text;
    std::string_view ordered = text;
    if (order_ && has_right_to_left(text)) {
        order_->reorder(text, [this](char32_t c) { return fallback_->drawable(c); }, visual_);
        ordered = visual_;
    }
    const std::string_view shown = fallback_->stand_ins().encode(ordered, scratch);
    fallback_->note(font, shown);
    return shown;
}

std::string_view Fonts::editable(ImFont* font, std::string_view text, std::string& scratch) {
    if (!fallback_) return text;
    const std::string_view shown = fallback_->stand_ins().encode(text, scratch);
    fallback_->note(font, shown);
    return shown;
}

void Fonts::restore(std::string& text) const {
    if (fallback_) fallback_->stand_ins().decode(text);
}

std::string Fonts::with_stand_ins(std::string_view text) {
    std::string out;
    return fallback_ ? std::string(fallback_->stand_ins().encode(text, out)) : std::string(text);
}

void Fonts::lay_out(ImFont* font, float size, std::string_view edited, LineLayout& out) {
    out.drawn.clear();
    out.places.clear();
    out.units = 0;
    if (!fallback_ || !order_ || font == nullptr) return;
    StandIns& stand_ins = fallback_->stand_ins();
    // The characters of the edited text, each with its first code unit (a pair is one character).
    line_.clear();
    first_units_.clear();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(edited.data());
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(edited.size(), INT32_MAX));
    for (std::int32_t pos = 0; pos < length; ++out.units) {
        UChar32 c = 0;
        U8_NEXT(bytes, pos, length, c);
        const char32_t unit = c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
        if (StandIns::is_tail(unit) && !line_.empty() && StandIns::is_head(line_.back())) {
            line_.back() = ((line_.back() - StandIns::kFirstHead) << 10) | (unit - StandIns::kFirstTail);
            continue;
        }
        line_.push_back(StandIns::is_head(unit) ? unit : stand_ins.drawn_as(unit).character);
        first_units_.push_back(out.units);
    }
    // Each drawn left to right, at the advances ImGui draws it with.
    out.places.resize(line_.size());
    const float scale = size / font->FontSize;
    float x = 0.0f;
    const auto& items = order_->order(line_, [this](char32_t c) { return fallback_->drawable(c); });
    for (const VisualOrder::Item& item : items) {
        LineLayout::Place& place = out.places[item.logical];
        place.unit = first_units_[item.logical];
        place.right_to_left = item.right_to_left;
        place.left = x;
        if (item.shown != 0) {
            const std::size_t from = out.drawn.size();
            // A head that lost its tail is still drawn as the box.
            if (StandIns::is_head(item.shown)) {
                utf8::append(out.drawn, item.shown);
            } else {
                stand_ins.encode(item.shown, out.drawn);
            }
            const std::string_view units(out.drawn.data() + from, out.drawn.size() - from);
            for (std::int32_t i = 0; i < static_cast<std::int32_t>(units.size());) {
                UChar32 u = 0;
                U8_NEXT(reinterpret_cast<const std::uint8_t*>(units.data()), i, static_cast<std::int32_t>(units.size()), u);
                x += font->GetCharAdvance(static_cast<ImWchar>(u)) * scale;
            }
        }
        place.right = x;
    }
    fallback_->note(font, out.drawn);
}

AtlasChange Fonts::update_atlas(ImFontAtlas& atlas) { return fallback_ ? fallback_->update(atlas) : AtlasChange::None; }

AtlasArea Fonts::changed_area(const ImFontAtlas& atlas) const { return fallback_ ? fallback_->area(atlas) : AtlasArea{}; }

}  // namespace ui::kit
