// Private-use characters (icon fonts) and characters beyond U+FFFF stay themselves: drawn with
// their own glyphs whatever was drawn before, a box once the stand-ins have run out, and stored
// exactly through the editor and the document.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "settings/document.h"
#include "ui/kit/fonts.h"
#include "ui/kit/stand_ins.h"
#include "unicode_text.h"

namespace {

using testing_support::Harness;
using testing_support::HarnessFonts;
using testing_support::utf8;
namespace kit = ui::kit;

// Private-use characters from Inter's own (fonts-inter has some at U+E000–U+E164), as an icon
// font would give them; the system's fonts for the rest.
class PrivateUseFromInter final : public kit::FontFinder {
public:
    std::optional<kit::FontFace> find(char32_t c) override {
        if (c >= 0xE000 && c <= 0xF8FF) return kit::FontFace{"/usr/share/fonts/opentype/inter/Inter-Regular.otf", 0};
        return system_->find(c);
    }

private:
    std::unique_ptr<kit::FontFinder> system_ = kit::system_fonts();
};

std::vector<ImWchar> units(std::string_view text) {
    std::vector<ImWchar> out;
    for (const UChar32 c : testing_support::code_points(text)) out.push_back(static_cast<ImWchar>(c));
    return out;
}

// Takes up every stand-in with characters of CJK Extension B (no glyphs are looked up).
void use_up_stand_ins(kit::Fonts& fonts) {
    std::u32string many;
    for (std::size_t i = 0; i < kit::StandIns::kCount; ++i) many.push_back(0x20000 + static_cast<char32_t>(i));
    fonts.with_stand_ins(utf8(many));
}

// How a glyph looks: its pixels in the atlas, and whether it keeps its own colours.
struct Look {
    bool found = false;  // false: drawn as the font's fallback "?"
    bool colour = false;
    float advance = 0;
    std::vector<ImU32> pixels;
    bool operator==(const Look&) const = default;
};

Look look(const ImFontAtlas& atlas, ImFont* font, ImWchar unit) {
    Look l;
    const ImFontGlyph* glyph = font->FindGlyphNoFallback(unit);
    if (glyph == nullptr) return l;
    l.found = true;
    l.colour = glyph->Colored != 0;
    l.advance = glyph->AdvanceX;
    const int x0 = static_cast<int>(std::lround(glyph->U0 * static_cast<float>(atlas.TexWidth)));
    const int x1 = static_cast<int>(std::lround(glyph->U1 * static_cast<float>(atlas.TexWidth)));
    const int y0 = static_cast<int>(std::lround(glyph->V0 * static_cast<float>(atlas.TexHeight)));
    const int y1 = static_cast<int>(std::lround(glyph->V1 * static_cast<float>(atlas.TexHeight)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) l.pixels.push_back(atlas.TexPixelsRGBA32[y * atlas.TexWidth + x]);
    }
    return l;
}

bool inked(const Look& l) {
    return std::any_of(l.pixels.begin(), l.pixels.end(), [](ImU32 p) { return (p >> IM_COL32_A_SHIFT) != 0; });
}

// A label with a powerline arrow (Inter has it) and U+E200 (no font has it), drawn on its own or
// after emoji that take stand-ins first: how each of its characters looks.
std::vector<Look> label_looks(bool emoji_first) {
    HarnessFonts own(std::make_unique<PrivateUseFromInter>());
    ImFont* font = own.fonts.get(kit::Family::Proportional, 14.0f).font;
    std::string scratch;
    if (emoji_first) {
        own.fonts.prepare(font, "🍵☕🫖👨‍👩‍👧🧉", scratch);
        own.fonts.update_atlas(own.atlas);
    }
    const std::string label = "\uE0B0\uE200";
    own.fonts.prepare(font, label, scratch);
    own.fonts.update_atlas(own.atlas);
    std::vector<Look> looks;
    for (const ImWchar unit : units(own.fonts.prepare(font, label, scratch))) looks.push_back(look(own.atlas, font, unit));
    return looks;
}

TEST(PrivateUse, AStoredPrivateUseCharacterDrawsAsItselfWhateverWasDrawnBefore) {
    const std::vector<Look> alone = label_looks(false);
    const std::vector<Look> after_emoji = label_looks(true);
    ASSERT_EQ(alone.size(), 2u);
    EXPECT_TRUE(alone[0].found && inked(alone[0]) && !alone[0].colour) << "U+E0B0 in Inter's shape";
    EXPECT_FALSE(alone[1].found) << "no font has U+E200: the \"?\"";
    EXPECT_EQ(after_emoji, alone) << "the emoji drawn first change nothing";
}

TEST(PrivateUse, OnceTheStandInsHaveRunOutNewCharactersDrawAsABox) {
    HarnessFonts own;
    ImFont* font = own.fonts.get(kit::Family::Proportional, 14.0f).font;
    use_up_stand_ins(own.fonts);
    std::string scratch;
    own.fonts.prepare(font, "x🧉y", scratch);
    own.fonts.update_atlas(own.atlas);
    const std::vector<ImWchar> drawn = units(own.fonts.prepare(font, "x🧉y", scratch));
    ASSERT_EQ(drawn.size(), 4u) << "x, the box, its invisible tail, y";
    const Look box = look(own.atlas, font, drawn[1]);
    EXPECT_TRUE(box.found && inked(box) && !box.colour) << "a box of its own, not the \"?\"";
    EXPECT_GT(box.advance, 0.0f);
    const Look tail = look(own.atlas, font, drawn[2]);
    EXPECT_TRUE(tail.found);
    EXPECT_EQ(tail.advance, 0.0f);
    EXPECT_FALSE(inked(tail));
}

settings::Settings on_timers() {
    settings::Settings s;
    s.active_tab = 1;
    return s;
}

// What the user does in the New timer window's label field.
struct Step {
    enum Kind { Type, Paste, Key } kind;
    std::string text;
    ImGuiKey key = ImGuiKey_End;
};

// Types and pastes a label into a new timer, adds it and returns what the document then holds.
std::string through_the_editor(Harness& h, const std::vector<Step>& steps) {
    for (int i = 0; i < 3; ++i) h.frame();
    h.click("+");
    for (int i = 0; i < 3; ++i) h.frame();
    h.click("Label (optional)");
    for (const Step& step : steps) {
        switch (step.kind) {
            case Step::Type: h.type(step.text); break;
            case Step::Paste:
                h.clipboard = step.text;
                h.press(ImGuiKey_V, {.ctrl = true});
                break;
            case Step::Key: h.press(step.key); break;
        }
    }
    // Copying the whole label gives the clipboard the characters themselves.
    h.press(ImGuiKey_A, {.ctrl = true});
    h.press(ImGuiKey_C, {.ctrl = true});
    const std::string copied = h.clipboard;
    h.press_enter();
    h.frame();
    if (h.app().timers.empty() || h.writes().empty()) return "(no timer added)";
    const std::string stored = h.app().timers.back().label;
    EXPECT_EQ(copied, stored);
    const auto reread = settings::read_document(settings::write_document(h.writes().back()));
    if (!reread || reread->timers.empty()) return "(not in the document)";
    EXPECT_EQ(reread->timers.back().label, stored);
    return stored;
}

struct EditorCase {
    const char* name;
    std::vector<Step> steps;
    std::string stored;
};

std::vector<EditorCase> editor_cases() {
    const std::string supplementary_private = utf8(U"\U000F0001\U0010FFFD");
    return {
        {"a pasted private-use character", {{Step::Paste, "A\uE200B"}}, "A\uE200B"},
        {"typed powerline and icon characters", {{Step::Type, "\uE0B0"}, {Step::Type, " \uF000 ok"}}, "\uE0B0 \uF000 ok"},
        {"emoji and supplementary private use, typed and pasted",
         {{Step::Type, "🧉 "}, {Step::Paste, supplementary_private}, {Step::Type, "\uE200"}},
         "🧉 " + supplementary_private + "\uE200"},
        {"edited around a character", {{Step::Type, "a🧉b"}, {Step::Key, "", ImGuiKey_LeftArrow},
                                       {Step::Key, "", ImGuiKey_LeftArrow}, {Step::Type, "["}}, "a[🧉b"},
        {"deleted with one key", {{Step::Type, "a🧉b"}, {Step::Key, "", ImGuiKey_LeftArrow},
                                  {Step::Key, "", ImGuiKey_Backspace}}, "ab"},
    };
}

TEST(PrivateUse, TypedAndPastedCharactersAreStoredExactly) {
    HarnessFonts own;
    for (const EditorCase& c : editor_cases()) {
        SCOPED_TRACE(c.name);
        Harness h(on_timers(), ImVec2(420.0f, 820.0f), &own);
        EXPECT_EQ(through_the_editor(h, c.steps), c.stored);
    }
}

TEST(PrivateUse, TypedAndPastedCharactersAreStoredExactlyOnceTheStandInsHaveRunOut) {
    HarnessFonts own;
    use_up_stand_ins(own.fonts);
    for (const EditorCase& c : editor_cases()) {
        SCOPED_TRACE(c.name);
        Harness h(on_timers(), ImVec2(420.0f, 820.0f), &own);
        EXPECT_EQ(through_the_editor(h, c.steps), c.stored);
    }
}

}  // namespace
