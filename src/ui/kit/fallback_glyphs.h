#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <imgui.h>

#include "ui/kit/fonts.h"
#include "ui/kit/system_fonts.h"

namespace ui::kit {

// Glyphs for the characters the baked fonts lack (Han, kana, Hangul, emoji, ...), taken on
// demand from other fonts and added to the atlas between frames.
//
// Each character is noted while text is drawn; between frames its font is looked up and the glyph
// rendered with FreeType (colour glyphs in colour), aligned on the baseline of the baked font it
// was drawn with. Glyphs go into an area of the atlas reserved at start-up, so that usually only
// that area's pixels need uploading; when it is full, the rest become custom glyphs of the atlas,
// which is then rebuilt whole. Dear ImGui keeps characters in 16 bits, so a character beyond
// U+FFFF (most emoji) is stored under a stand-in from a private-use block, and drawn text carries
// the stand-in instead. A character no font has stays the baked font's "?".
class FallbackGlyphs {
public:
    explicit FallbackGlyphs(std::unique_ptr<FontFinder> finder);
    ~FallbackGlyphs();
    FallbackGlyphs(const FallbackGlyphs&) = delete;
    FallbackGlyphs& operator=(const FallbackGlyphs&) = delete;

    // The text as `font` draws it: notes every character it has no glyph for yet, and replaces
    // characters beyond U+FFFF by their stand-ins (written to `scratch` when any is replaced).
    std::string_view prepare(ImFont* font, std::string_view text, std::string& scratch);
    // Stand-ins in edited text back to the characters they stand for.
    void restore(std::string& text) const;
    // Typed or pasted text as a text field edits it: characters beyond U+FFFF as their stand-ins.
    std::string with_stand_ins(std::string_view text);
    bool pending() const { return !pending_.empty(); }
    // Reserves the area for fallback glyphs (before the atlas is first built); `scale` is the
    // display's pixels per point.
    void reserve(ImFontAtlas& atlas, float scale);
    // Renders the noted glyphs into the atlas.
    AtlasChange update(ImFontAtlas& atlas);
    // The reserved area as it is now.
    AtlasArea area(const ImFontAtlas& atlas) const;

    // The first and last code point of the stand-in block.
    static constexpr char32_t kFirstStandIn = 0xE200;
    static constexpr char32_t kLastStandIn = 0xEDFF;

private:
    struct Face;
    struct Glyph {
        ImFont* font = nullptr;
        ImWchar id = 0;  // the character, or its stand-in
        int rect = -1;   // the atlas's custom rectangle, when not in the area
        int area_x = -1;  // place in the reserved area
        int area_y = -1;
        int width = 0;  // pixels
        int height = 0;
        float advance = 0;
        float left = 0;  // from the pen position to the bitmap
        float top = 0;   // from the baseline up to the bitmap
        ImVec2 offset;   // of the bitmap from the top of the line, in the font's pixels
        bool colour = false;
        std::vector<std::uint8_t> rgba;  // straight alpha, width × height
    };
    struct Wanted {
        ImFont* font;
        char32_t code_point;
        ImWchar id;
    };

    // The character drawn as `id` is wanted in `font` unless it was seen before.
    void want(ImFont* font, char32_t code_point, ImWchar id);
    // A stand-in for a character beyond U+FFFF; 0 when the block is used up.
    ImWchar stand_in(char32_t code_point);
    // The face that has the character, opened on first use; nullptr when none has.
    Face* face_for(char32_t code_point);
    bool render(Face& face, char32_t code_point, float pixels, Glyph& glyph);
    // Finds room for the glyph in the area and copies its pixels there; false when it is full.
    bool place(Glyph& glyph);
    // Adds a glyph placed in the area to its font (whose lookup tables must then be rebuilt).
    void add_to_font(const ImFontAtlas& atlas, const Glyph& glyph) const;
    // Copies the area's pixels into the atlas's own, when it keeps them.
    void copy_area(ImFontAtlas& atlas) const;
    // After a rebuild: area glyphs back into their fonts, custom glyphs painted.
    void restore_after_build(ImFontAtlas& atlas);

    std::unique_ptr<FontFinder> finder_;
    struct Library;
    std::unique_ptr<Library> library_;
    std::vector<std::unique_ptr<Face>> faces_;
    std::unordered_map<char32_t, Face*> face_of_;                          // looked up already
    std::unordered_map<const ImFont*, std::unordered_set<char32_t>> seen_;  // noted per font
    std::vector<Wanted> pending_;
    std::vector<Glyph> glyphs_;
    int area_rect_ = -1;  // the atlas's custom rectangle that is the area
    int area_width_ = 0;
    int area_height_ = 0;
    std::vector<std::uint8_t> area_pixels_;  // RGBA
    int shelf_x_ = 0;  // where the next glyph goes: a row of the area, filled left to right
    int shelf_y_ = 0;
    int shelf_height_ = 0;
    std::unordered_map<char32_t, ImWchar> stand_ins_;
    std::vector<char32_t> stood_for_;  // by stand-in − kFirstStandIn
};

}  // namespace ui::kit
