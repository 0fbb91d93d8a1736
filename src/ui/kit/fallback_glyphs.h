#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <imgui.h>

#include "ui/kit/system_fonts.h"

namespace ui::kit {

// Glyphs for the characters the baked fonts lack (Han, kana, Hangul, emoji, ...), taken on
// demand from other fonts and added to the atlas between frames.
//
// Each character is noted while text is drawn; the next rebuild looks its font up, renders the
// glyph with FreeType (colour glyphs in colour) and stores it in the atlas as a custom glyph of the
// baked font it was drawn with, aligned on that font's baseline. Dear ImGui keeps characters in 16
// bits, so a character beyond U+FFFF (most emoji) is stored under a stand-in from a private-use
// block, and drawn text carries the stand-in instead. A character no font has stays the baked
// font's "?".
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
    bool pending() const { return !pending_.empty(); }
    // Renders the noted glyphs, rebuilds the atlas and paints every fallback glyph into it. True
    // when the atlas was rebuilt (its texture must then be uploaded again).
    bool rebuild(ImFontAtlas& atlas);

    // The first and last code point of the stand-in block.
    static constexpr char32_t kFirstStandIn = 0xE200;
    static constexpr char32_t kLastStandIn = 0xEDFF;

private:
    struct Face;
    struct Glyph {
        ImFont* font = nullptr;
        ImWchar id = 0;  // the character, or its stand-in
        int rect = -1;   // the atlas's custom rectangle
        int width = 0;  // pixels
        int height = 0;
        float advance = 0;
        float left = 0;  // from the pen position to the bitmap
        float top = 0;   // from the baseline up to the bitmap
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
    void paint(ImFontAtlas& atlas);

    std::unique_ptr<FontFinder> finder_;
    struct Library;
    std::unique_ptr<Library> library_;
    std::vector<std::unique_ptr<Face>> faces_;
    std::unordered_map<char32_t, Face*> face_of_;                          // looked up already
    std::unordered_map<const ImFont*, std::unordered_set<char32_t>> seen_;  // noted per font
    std::vector<Wanted> pending_;
    std::vector<Glyph> glyphs_;
    std::unordered_map<char32_t, ImWchar> stand_ins_;
    std::vector<char32_t> stood_for_;  // by stand-in − kFirstStandIn
};

}  // namespace ui::kit
