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
#include "ui/kit/stand_ins.h"
#include "ui/kit/system_fonts.h"

namespace ui::kit {

// Glyphs for the characters the baked fonts lack (Han, kana, Hangul, emoji, ...), taken on
// demand from other fonts and added to the atlas between frames.
//
// Each character is noted while text is drawn; between frames its font is looked up and the glyph
// rendered with FreeType (colour glyphs in colour), aligned on the baseline of the baked font it
// was drawn with. Glyphs go into an area of the atlas reserved at start-up, so that usually only
// that area's pixels need uploading; when it is full, the rest become custom glyphs of the atlas,
// which is then rebuilt whole. Drawn text reaches ImGui with stand-ins (see StandIns), kept here:
// a stand-in's glyph is that of the character it stands for, the head of a pair is a box drawn
// here, its tail an empty glyph. A character no font has stays the baked font's "?".
class FallbackGlyphs {
public:
    explicit FallbackGlyphs(std::unique_ptr<FontFinder> finder);
    ~FallbackGlyphs();
    FallbackGlyphs(const FallbackGlyphs&) = delete;
    FallbackGlyphs& operator=(const FallbackGlyphs&) = delete;

    StandIns& stand_ins() { return stand_ins_; }
    const StandIns& stand_ins() const { return stand_ins_; }
    // Notes every code unit of `shown` (text as ImGui takes it, see StandIns) that `font` has no
    // glyph for yet.
    void note(ImFont* font, std::string_view shown);
    // False for a character that was looked up and that no font has.
    bool drawable(char32_t code_point) const;
    bool pending() const { return !pending_.empty(); }
    // Reserves the area for fallback glyphs (before the atlas is first built); `scale` is the
    // display's pixels per point.
    void reserve(ImFontAtlas& atlas, float scale);
    // Renders the noted glyphs into the atlas.
    AtlasChange update(ImFontAtlas& atlas);
    // The reserved area as it is now.
    AtlasArea area(const ImFontAtlas& atlas) const;

private:
    struct Face;
    struct Glyph {
        ImFont* font = nullptr;
        ImWchar id = 0;  // the code unit drawn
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
        ImWchar id;
    };

    // What the code unit draws, rendered at the font's size; false when there is nothing to draw it
    // with.
    bool render(ImFont* font, ImWchar id, Glyph& glyph);
    // The face that has the character, opened on first use; nullptr when none has.
    Face* face_for(char32_t code_point);
    bool render_character(Face& face, char32_t code_point, float pixels, Glyph& glyph);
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
    std::unordered_map<const ImFont*, std::unordered_set<ImWchar>> seen_;  // noted per font
    std::vector<Wanted> pending_;
    std::vector<Glyph> glyphs_;
    int area_rect_ = -1;  // the atlas's custom rectangle that is the area
    int area_width_ = 0;
    int area_height_ = 0;
    std::vector<std::uint8_t> area_pixels_;  // RGBA
    int shelf_x_ = 0;  // where the next glyph goes: a row of the area, filled left to right
    int shelf_y_ = 0;
    int shelf_height_ = 0;
    StandIns stand_ins_;
};

}  // namespace ui::kit
