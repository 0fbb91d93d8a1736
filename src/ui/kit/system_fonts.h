#pragma once

#include <memory>
#include <optional>
#include <string>

namespace ui::kit {

// A font file on disk and the face in it.
struct FontFace {
    std::string path;
    int index = 0;
};

// Finds a font that has a glyph for a character the built-in fonts lack.
class FontFinder {
public:
    virtual ~FontFinder() = default;
    virtual std::optional<FontFace> find(char32_t code_point) = 0;
};

// The fonts installed on the system, found through fontconfig (the user's configuration and
// language decide, for example, which Han glyph forms are used; the language of the program's
// catalogue in use, where there is one). Fontconfig is started on the first question only, so a
// window whose texts need no fallback never reads its configuration.
std::unique_ptr<FontFinder> system_fonts();

}  // namespace ui::kit
