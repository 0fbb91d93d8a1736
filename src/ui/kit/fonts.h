#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "ui/kit/line_layout.h"
#include "ui/kit/system_fonts.h"

namespace ui::kit {

class FallbackGlyphs;
class VisualOrder;

// What changed in the atlas between two frames.
enum class AtlasChange : unsigned char {
    None,
    Area,   // pixels of the fallback area only (see FallbackGlyphs::area)
    Whole,  // the atlas was rebuilt: its whole texture must be uploaded again
};

// A rectangle of the atlas texture and its RGBA pixels, rows without gaps.
struct AtlasArea {
    int x = 0, y = 0, width = 0, height = 0;
    const std::uint8_t* pixels = nullptr;
};


// Font families: the proportional family is Inter Regular; buttons use Inter Medium, headings
// Inter Semi Bold.
enum class Family : unsigned char { Proportional, Medium, SemiBold };

// A font to draw with: a baked ImGui font and the size (points) to draw it at.
struct Font {
    ImFont* font = nullptr;
    float size = 0.0f;
};

// The baked fonts. ImGui bakes glyphs per size, so every size the views use is baked once at
// start-up for its family; a size in between is drawn from the nearest larger bake. The sizes
// that show the user's own text hold every glyph of Inter, the others the characters of the
// program's texts, in English and in the catalogue in use; characters Inter lacks come from the
// system's fonts on demand (see FallbackGlyphs).
class Fonts {
public:
    // Adds every bake to the atlas (before the atlas is built). `scale` is the display's pixels per
    // point, so text stays crisp on scaled displays. `finder` looks up fonts for characters Inter
    // lacks.
    static Fonts add_to_atlas(ImFontAtlas& atlas, float scale, std::unique_ptr<FontFinder> finder = system_fonts());

    Fonts();
    Fonts(Fonts&&) noexcept;
    Fonts& operator=(Fonts&&) noexcept;
    ~Fonts();

    Font get(Family family, float size) const;
    // The font ImGui widgets use for a size (its bake scaled to that size through ImFont::Scale
    // is not possible per widget, so widgets get the nearest larger bake).
    ImFont* widget_font(Family family, float size) const { return get(family, size).font; }

    // Text reaches ImGui as 16-bit code units, characters beyond U+FFFF and private-use ones under
    // stand-ins (see StandIns); right-to-left text in the order it is drawn (see VisualOrder).
    //
    // The text as `font` draws it, left to right, with stand-ins: notes the characters it has no
    // glyph for yet, so that the next update_atlas adds them. The result is `text` itself, or lives
    // in `scratch` or in these fonts until the next call.
    std::string_view prepare(ImFont* font, std::string_view text, std::string& scratch);
    // The text as a text field edits it: in the order typed, with stand-ins (its glyphs noted).
    std::string_view editable(ImFont* font, std::string_view text, std::string& scratch);
    // Edited, typed or copied text with its stand-ins turned back into the characters they stand for.
    void restore(std::string& text) const;
    // Typed or pasted text as a text field edits it: with stand-ins.
    std::string with_stand_ins(std::string_view text);
    // Where the characters of `edited` (as a text field holds it, see editable) are drawn when the
    // line is drawn in visual order at `size` points; its glyphs noted.
    void lay_out(ImFont* font, float size, std::string_view edited, LineLayout& out);
    // Between frames: adds the glyphs noted since the last call to the atlas. Says whether its
    // texture must be uploaded again, whole or only the area `changed_area` names.
    AtlasChange update_atlas(ImFontAtlas& atlas);
    AtlasArea changed_area(const ImFontAtlas& atlas) const;

private:
    struct Bake {
        float size;
        ImFont* font;
    };
    std::array<std::vector<Bake>, 3> bakes_;
    std::vector<ImWchar> inter_ranges_;  // every character of Inter; the atlas keeps pointing at it
    std::vector<ImWchar> own_ranges_;    // the program's texts, in English and in the user's language
    std::unique_ptr<FallbackGlyphs> fallback_;
    std::unique_ptr<VisualOrder> order_;
    std::string visual_;            // the last text prepared, in visual order
    std::u32string line_;           // the characters of the last line laid out
    std::vector<int> first_units_;  // and the first code unit of each
};

}  // namespace ui::kit
