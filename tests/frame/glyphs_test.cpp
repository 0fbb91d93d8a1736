// Text in every script: characters Inter lacks get glyphs from the system's fonts between frames,
// and a character no font has stays the "?" it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "harness.h"
#include "ui/kit/fonts.h"
#include "ui/kit/style.h"
#include "ui/kit/utf8.h"
#include "unicode_text.h"

namespace {

using testing_support::code_points;
using testing_support::Harness;
namespace kit = ui::kit;

// How many pixels of the glyph's area in the atlas are not transparent.
int inked_pixels(const ImFontGlyph& glyph, const ImFontAtlas& atlas = Harness::atlas()) {
    // ImGui fills the RGBA pixels only when they are asked for, so an atlas that was merely built
    // counts as having no ink.
    if (atlas.TexPixelsRGBA32 == nullptr) return 0;
    // Texture coordinates are fractions of the atlas size: U0 = 0.25 in an atlas 512 wide gives
    // column 128. Rounding rather than truncating keeps a float error from shifting the edge by a
    // pixel.
    const int x0 = static_cast<int>(std::lround(glyph.U0 * static_cast<float>(atlas.TexWidth)));
    const int x1 = static_cast<int>(std::lround(glyph.U1 * static_cast<float>(atlas.TexWidth)));
    const int y0 = static_cast<int>(std::lround(glyph.V0 * static_cast<float>(atlas.TexHeight)));
    const int y1 = static_cast<int>(std::lround(glyph.V1 * static_cast<float>(atlas.TexHeight)));
    int inked = 0;
    for (int y = y0; y < y1; ++y) {
        // Pixels are stored row by row. Only alpha is tested, so white glyphs and coloured ones
        // are counted alike.
        for (int x = x0; x < x1; ++x) inked += (atlas.TexPixelsRGBA32[y * atlas.TexWidth + x] >> IM_COL32_A_SHIFT) != 0 ? 1 : 0;
    }
    return inked;
}

// The glyphs `font` draws `text` with; nullptr for a character it would draw as its fallback.
std::vector<const ImFontGlyph*> glyphs(ImFont* font, std::string_view text) {
    // Lives as long as `shown`, since the prepared text may be a view into it.
    std::string scratch;
    const std::string_view shown = Harness::fonts().prepare(font, text, scratch);
    std::vector<const ImFontGlyph*> out;
    // The range check comes before the cast, which could cut a larger code point down to that of
    // an unrelated character. FindGlyphNoFallback gives null for a missing glyph, where FindGlyph
    // would give the "?".
    for (const char32_t c : code_points(shown)) out.push_back(c <= 0xFFFF ? font->FindGlyphNoFallback(static_cast<ImWchar>(c)) : nullptr);
    return out;
}

// Makes one five-minute timer per label and opens the Timers tab, so the labels are really drawn
// and their characters requested. Taking ids from next_timer_id leaves that counter at the next
// free one.
settings::Settings timers_labelled(const std::vector<std::string>& labels) {
    settings::Settings s;
    s.active_tab = 1;
    for (const std::string& label : labels) {
        model::Timer t;
        t.id = s.next_timer_id++;
        t.label = label;
        t.total_secs = t.remaining_secs = 300;
        s.timers.push_back(t);
    }
    return s;
}

TEST(Glyphs, CardLabelsInEveryScriptHaveTheirOwnGlyphs) {
    const std::vector<std::string> labels = {"Tea €5 ™", "Trà Việt Nam", "お茶の時間", "차 마시기", "🍵 Matcha ☕", "Tea 🍵 お茶 € ệ"};
    Harness h(timers_labelled(labels), ImVec2(420.0f, 2400.0f));  // tall enough to show every card
    // Glyphs are added after the frame that first draws their characters, so several frames have
    // to pass before the font is examined.
    for (int i = 0; i < 3; ++i) h.frame();
    ImFont* label_font = Harness::fonts().get(kit::Family::Proportional, 14.0f).font;
    for (const std::string& label : labels) {
        const auto found = glyphs(label_font, label);
        const auto characters = code_points(label);
        for (std::size_t i = 0; i < found.size(); ++i) {
            ASSERT_NE(found[i], nullptr) << "U+" << std::hex << static_cast<unsigned>(characters[i]) << " of \"" << label
                                         << "\" would be drawn as the fallback glyph";
            // A space has a glyph but no ink.
            if (characters[i] != U' ') {
                EXPECT_GT(inked_pixels(*found[i]), 0) << label << " U+" << std::hex << static_cast<unsigned>(characters[i]);
            }
        }
    }
    // The emoji keeps its colours.
    EXPECT_TRUE(glyphs(label_font, "🍵").front()->Colored);
    // ImGui draws a glyph marked Colored without the text colour's tint, so ordinary characters
    // must not carry the mark or they would ignore the theme.
    EXPECT_FALSE(glyphs(label_font, "お").front()->Colored);
}

TEST(Glyphs, FallbackGlyphsSitOnTheBaseline) {
    Harness h(timers_labelled({"Hx 水"}));
    for (int i = 0; i < 3; ++i) h.frame();
    ImFont* font = Harness::fonts().get(kit::Family::Proportional, 14.0f).font;
    // Looked up without fallback, so that a missing character fails the assertion below instead of
    // having the "?" measured in its place.
    const ImFontGlyph* latin = font->FindGlyphNoFallback('x');
    const ImFontGlyph* han = font->FindGlyphNoFallback(0x6C34);
    ASSERT_TRUE(latin && han);
    // Both rest on the baseline (the bottom of "x"); the Han glyph fills about the em box, taller
    // than a capital but no taller than the font's size.
    EXPECT_NEAR(han->Y1, latin->Y1, 2.0f);
    const ImFontGlyph* capital = font->FindGlyphNoFallback('H');
    EXPECT_GT(han->Y1 - han->Y0, capital->Y1 - capital->Y0);
    // One pixel of slack allows for rasterising to whole pixels.
    EXPECT_LE(han->Y1 - han->Y0, font->FontSize + 1.0f);
    EXPECT_GT(han->AdvanceX, latin->AdvanceX);
}

TEST(Glyphs, ACharacterTypedIntoTheSearchBoxIsDrawableByTheNextFrame) {
    Harness h(timers_labelled({"Tea"}));
    h.frame();
    h.frame();
    // The atlas is shared by the whole test program, so the character must be new to this font for
    // the test to mean anything. The same ImFont pointer is used again after the rebuild, which
    // must therefore keep the font object in place.
    ImFont* search_font = Harness::fonts().get(kit::Family::Proportional, 15.0f).font;
    // A character no other test draws.
    ASSERT_EQ(search_font->FindGlyphNoFallback(0x9BE8), nullptr);
    h.click("Search timers");
    // type() runs one frame and updates the atlas at its end, so the glyph is expected without a
    // further frame.
    h.type("\u9BE8");
    EXPECT_EQ(h.app().timers_tab.timer_search, "\u9BE8");
    EXPECT_NE(search_font->FindGlyphNoFallback(0x9BE8), nullptr) << "the atlas was rebuilt after the frame that took the key";
    h.frame();
    EXPECT_TRUE(h.has("Search timers")) << "the frames go on after the rebuild";
}

TEST(Glyphs, EditingTextThatHoldsAnEmojiKeepsIt) {
    Harness h(timers_labelled({}));
    h.app().timers_tab.timer_editor = record::Editor::New;
    h.app().timers_tab.new_timer.label = "Tea 🍵";
    for (int i = 0; i < 3; ++i) h.frame();
    h.click("Label (optional)");
    h.type("!");
    EXPECT_EQ(h.app().timers_tab.new_timer.label, "Tea 🍵!");
}

TEST(Glyphs, NewCharactersFillTheReservedAreaThenOverflowIntoARebuiltAtlas) {
    // A private atlas, because the shared one may already have part of its reserved area used up
    // by other tests.
    ImFontAtlas atlas;
    kit::Fonts fonts = kit::Fonts::add_to_atlas(atlas, 1.0f);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Builds the atlas and its RGBA pixels, which inked_pixels reads later.
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    ImFont* font = fonts.get(kit::Family::Proportional, 14.0f).font;
    std::string scratch;
    fonts.prepare(font, "\u6C34", scratch);
    EXPECT_EQ(fonts.update_atlas(atlas), kit::AtlasChange::Area) << "one glyph: only the reserved area changes";
    const kit::AtlasArea area = fonts.changed_area(atlas);
    EXPECT_GT(area.width, 0);
    EXPECT_NE(area.pixels, nullptr);

    // Three hundred Han characters at once do not fit in the area.
    std::string many;
    // Covers U+4E00 to U+4F2B.
    for (char32_t c = 0x4E00; c < 0x4E00 + 300; ++c) ui::kit::utf8::append(many, c);
    fonts.prepare(font, many, scratch);
    EXPECT_EQ(fonts.update_atlas(atlas), kit::AtlasChange::Whole);
    // The first character is checked along with the new ones, although it was not prepared again:
    // a rebuild must keep glyphs added earlier.
    for (const char32_t c : code_points(many + "\u6C34")) {
        const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(c));
        ASSERT_NE(glyph, nullptr) << std::hex << static_cast<unsigned>(c);
        EXPECT_GT(inked_pixels(*glyph, atlas), 0) << std::hex << static_cast<unsigned>(c);
    }
}

// Finds nothing, or a file that is not there.
class NoFonts final : public kit::FontFinder {
public:
    explicit NoFonts(bool bogus_file) : bogus_file_(bogus_file) {}
    std::optional<kit::FontFace> find(char32_t) override {
        // Counts every lookup, so a test can tell a remembered miss from a repeated search.
        ++questions;
        // A face that is found but cannot be loaded has to end the same way as no face at all.
        if (bogus_file_) return kit::FontFace{"/nonexistent/font.ttf", 0};
        return std::nullopt;
    }
    int questions = 0;

private:
    bool bogus_file_;
};

TEST(Glyphs, WithoutAFontForACharacterItStaysTheQuestionMark) {
    for (const bool bogus_file : {false, true}) {
        ImFontAtlas atlas;
        auto finder = std::make_unique<NoFonts>(bogus_file);
        // Taken before the move. The finder object itself stays where it is and is owned by
        // `fonts` from then on, so the reference holds as long as `fonts` does.
        NoFonts& asked = *finder;
        kit::Fonts fonts = kit::Fonts::add_to_atlas(atlas, 1.0f, std::move(finder));
        ASSERT_TRUE(atlas.Build());
        ImFont* font = fonts.get(kit::Family::Proportional, 14.0f).font;
        std::string scratch;
        // Repeating the same text shows that misses are remembered: the three characters cause 3
        // lookups, not 9, and the space causes none.
        for (int frame = 0; frame < 3; ++frame) {
            fonts.prepare(font, "お茶 🍵", scratch);
            EXPECT_EQ(fonts.update_atlas(atlas), kit::AtlasChange::None) << "nothing to add";
        }
        EXPECT_EQ(asked.questions, 3) << "each of the three characters is looked up once";
        EXPECT_EQ(font->FindGlyphNoFallback(0x304A), nullptr);
        EXPECT_EQ(font->FindGlyph(0x304A)->Codepoint, static_cast<unsigned>('?'));
        // The emoji's stand-in draws as "?" too.
        const std::string_view shown = fonts.prepare(font, "🍵", scratch);
        EXPECT_EQ(font->FindGlyph(static_cast<ImWchar>(code_points(shown).front()))->Codepoint, static_cast<unsigned>('?'));
    }
}

}  // namespace
