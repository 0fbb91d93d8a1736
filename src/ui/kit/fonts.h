#pragma once

#include <array>
#include <vector>

#include <imgui.h>

namespace ui::kit {

// Font families: the proportional family is Inter Regular; buttons use Inter Medium, headings
// Inter Semi Bold.
enum class Family : unsigned char { Proportional, Medium, SemiBold };

// A font to draw with: a baked ImGui font and the size (points) to draw it at.
struct Font {
    ImFont* font = nullptr;
    float size = 0.0f;
};

// The baked fonts. ImGui bakes glyphs per size, so every size the views use is baked once at
// start-up for its family; a size in between is drawn from the nearest larger bake.
class Fonts {
public:
    // Adds every bake to the atlas (before the atlas is built). `scale` is the display's pixels per
    // point, so text stays crisp on scaled displays.
    static Fonts add_to_atlas(ImFontAtlas& atlas, float scale);

    Font get(Family family, float size) const;
    // The font ImGui widgets use for a size (its bake scaled to that size through ImFont::Scale
    // is not possible per widget, so widgets get the nearest larger bake).
    ImFont* widget_font(Family family, float size) const { return get(family, size).font; }

private:
    struct Bake {
        float size;
        ImFont* font;
    };
    std::array<std::vector<Bake>, 3> bakes_;
};

}  // namespace ui::kit
