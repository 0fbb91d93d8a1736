#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "ui/kit/system_fonts.h"

namespace ui::kit {

class FallbackGlyphs;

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
// that show the user's own text hold every glyph of Inter; characters Inter lacks come from the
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

    // The text as `font` draws it: notes the characters it has no glyph for yet, so that the
    // next update_atlas adds them, and stands in for characters beyond U+FFFF (in `scratch`).
    std::string_view prepare(ImFont* font, std::string_view text, std::string& scratch);
    // Edited text with the stand-ins of `prepare` turned back into the characters they stand for.
    void restore(std::string& text) const;
    // Typed or pasted text as a text field edits it: characters beyond U+FFFF as their stand-ins.
    std::string with_stand_ins(std::string_view text);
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
    std::unique_ptr<FallbackGlyphs> fallback_;
};

}  // namespace ui::kit
