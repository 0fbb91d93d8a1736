// Hebrew and Arabic drawn in visual order on the timer cards and in the search field, which
// keeps the text in the order typed: the glyphs in the frame's draw lists, left to right.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "harness.h"
#include "ui/kit/fonts.h"

namespace {

using testing_support::Harness;
using testing_support::HarnessFonts;
namespace kit = ui::kit;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Hebrew and Arabic, their presentation forms included, from DejaVu Sans (fonts-dejavu-core);
// the system's fonts for the rest.
class RightToLeftFromDejaVu final : public kit::FontFinder {
public:
    // Both ends of each range are included. Fixing the font for these letters keeps the glyphs the
    // tests compare from depending on which fonts the system would pick; other characters, such as
    // the cup in the labels, still come from the system.
    std::optional<kit::FontFace> find(char32_t c) override {
        if ((c >= 0x0590 && c <= 0x06FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) {
            return kit::FontFace{kDejaVu, 0};
        }
        return system_->find(c);
    }

private:
    std::unique_ptr<kit::FontFinder> system_ = kit::system_fonts();
};

// A glyph drawn: its character (code unit) and where.
struct Drawn {
    ImWchar unit;
    float x;
    float right;
};

// The visible glyphs of `font` drawn inside the rectangle, in the order drawn. A glyph is a quad
// whose corners carry the texture coordinates of one of the font's glyphs.
std::vector<Drawn> glyphs_in(ImFont* font, ImVec2 min, ImVec2 max) {
    // Maps a glyph's texture rectangle back to its character, since a draw list holds corners and
    // texture coordinates but no text. The floats are compared exactly, which works because the
    // quads carry the glyph's own values.
    std::map<std::tuple<float, float, float, float>, ImWchar> by_uv;
    for (const ImFontGlyph& g : font->Glyphs) {
        if (g.Visible) by_uv[{g.U0, g.V0, g.U1, g.V1}] = static_cast<ImWchar>(g.Codepoint);
    }
    std::vector<Drawn> out;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
        // Other shapes share the buffer, so the search moves one vertex at a time until four form
        // a glyph. Vertices i and i + 2 are opposite corners, top left and bottom right.
        for (int i = 0; i + 3 < v.Size; ++i) {
            const auto found = by_uv.find({v[i].uv.x, v[i].uv.y, v[i + 2].uv.x, v[i + 2].uv.y});
            if (found == by_uv.end() || (v[i].col >> IM_COL32_A_SHIFT) == 0) continue;
            const ImVec2 centre((v[i].pos.x + v[i + 2].pos.x) * 0.5f, (v[i].pos.y + v[i + 2].pos.y) * 0.5f);
            // Judged by the glyph's centre, so one that overhangs the rectangle slightly still
            // counts.
            if (centre.x < min.x || centre.x > max.x || centre.y < min.y || centre.y > max.y) continue;
            out.push_back({found->second, v[i].pos.x, v[i + 2].pos.x});
            // Together with the loop's own step this passes the four corners of the glyph just
            // taken.
            i += 3;
        }
    }
    return out;
}

std::u16string units_of(const std::vector<Drawn>& drawn) {
    std::u16string out;
    for (const Drawn& d : drawn) out.push_back(static_cast<char16_t>(d.unit));
    return out;
}

// Two glyphs at the same x fail, while an empty list or a single glyph passes, so the tests check
// the characters as well.
bool left_to_right(const std::vector<Drawn>& drawn) {
    for (std::size_t i = 1; i < drawn.size(); ++i) {
        if (drawn[i].x <= drawn[i - 1].x) return false;
    }
    return true;
}

settings::Settings timer_labelled(const std::string& label) {
    settings::Settings s;
    s.active_tab = 1;
    model::Timer t;
    t.id = s.next_timer_id++;
    t.label = label;
    t.total_secs = t.remaining_secs = 300;
    s.timers.push_back(t);
    return s;
}

// The fonts are built once for the suite and lent to each Harness as a plain pointer, so they have
// to outlive every one; they are released when the suite ends.
class RightToLeft : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(std::filesystem::exists(kDejaVu)) << "fonts-dejavu-core is one of the test dependencies";
        fonts_ = std::make_unique<HarnessFonts>(std::make_unique<RightToLeftFromDejaVu>());
    }
    static void TearDownTestSuite() { fonts_.reset(); }
    static std::unique_ptr<HarnessFonts> fonts_;
};

std::unique_ptr<HarnessFonts> RightToLeft::fonts_;

TEST_F(RightToLeft, TimerLabelsAreDrawnInVisualOrder) {
    // The right side is what the eye meets from left to right. In the second case the digits keep
    // their own order but move to the left of the Hebrew word they follow. In the third the
    // brackets are mirrored, so each still opens towards the word inside. In the fourth, four
    // letters make three glyphs: final meem, the lam and alef joined, then the opening seen.
    const std::vector<std::pair<std::string, std::u16string>> cases = {
        {"שלום", u"םולש"},
        {"Tea ☕ שלום 12", u"Tea☕12םולש"},  // spaces draw nothing
        {"סבב (ראשון)", u"(ןושאר)בבס"},
        {"سلام", u"\uFEE1\uFEFC\uFEB3"},      // joined, lam and alef as one glyph
        {"شاي 5", u"5\uFEF1\uFE8E\uFEB7"},
    };
    for (const auto& [label, drawn] : cases) {
        SCOPED_TRACE(label);
        Harness h(timer_labelled(label), ImVec2(420.0f, 820.0f), fonts_.get());
        std::vector<Drawn> glyphs;
        h.after_frame = [&] {
            const kit::Recorder::Text* text = h.items().find_text(label);
            ASSERT_NE(text, nullptr);
            // The size has to be the one the label is drawn at, because glyphs are recognised by
            // their place in that font's texture; the search field below uses 15.
            glyphs = glyphs_in(fonts_->fonts.get(kit::Family::Proportional, 14.0f).font, text->min, text->max);
        };
        for (int i = 0; i < 4; ++i) h.frame();
        EXPECT_EQ(units_of(glyphs), drawn);
        EXPECT_TRUE(left_to_right(glyphs));
    }
}

TEST_F(RightToLeft, TheSearchFieldShowsTypedTextInVisualOrderAndKeepsItAsTyped) {
    Harness h(timer_labelled("Tea ☕ שלום 12"), ImVec2(420.0f, 820.0f), fonts_.get());
    ImFont* font = fonts_->fonts.get(kit::Family::Proportional, 15.0f).font;
    std::vector<Drawn> glyphs;
    h.after_frame = [&] {
        if (const auto* field = h.item("Search timers")) glyphs = glyphs_in(font, field->min, field->max);
    };
    for (int i = 0; i < 3; ++i) h.frame();
    h.click("Search timers");
    // The Hebrew word arrives in two pieces, so the field has to reorder what it already shows as
    // the word grows, while the text stored stays in typing order.
    for (const char* piece : {"Tea ", "☕ ", "ש", "לום", " 12"}) h.type(piece);
    EXPECT_EQ(h.app().timers_tab.timer_search, "Tea ☕ שלום 12");
    h.frame();
    EXPECT_TRUE(h.has("X")) << "the search finds the timer";
    EXPECT_EQ(units_of(glyphs), u"Tea☕12םולש") << "while it is being edited";
    EXPECT_TRUE(left_to_right(glyphs));
    // Tab takes the focus away, since the field could draw its text differently once it is no
    // longer edited.
    h.press(ImGuiKey_Tab);
    h.frame();
    ASSERT_FALSE(h.items().find("Search timers")->focused);
    EXPECT_EQ(units_of(glyphs), u"Tea☕12םולש") << "and once it is not";
    EXPECT_EQ(h.app().timers_tab.timer_search, "Tea ☕ שלום 12");
}

TEST_F(RightToLeft, AClickInTheSearchFieldPutsTheCursorAmongTheCharactersAsDrawn) {
    // "שלום" runs right to left: its first letter, typed first, is drawn at the right.
    for (const bool at_right : {true, false}) {
        Harness h(timer_labelled("Tea"), ImVec2(420.0f, 820.0f), fonts_.get());
        ImFont* font = fonts_->fonts.get(kit::Family::Proportional, 15.0f).font;
        std::vector<Drawn> glyphs;
        h.after_frame = [&] {
            if (const auto* field = h.item("Search timers")) glyphs = glyphs_in(font, field->min, field->max);
        };
        for (int i = 0; i < 3; ++i) h.frame();
        h.click("Search timers");
        h.type("שלום");
        h.frame();
        ASSERT_EQ(glyphs.size(), 4u);
        const float y = h.item("Search timers")->centre().y;
        // The glyphs come in drawing order, left to right, so the last is the word's first letter.
        // A click one pixel inside its right edge puts the cursor before the whole text, and one
        // just inside the left edge of the first glyph puts it after the last letter; the "!"
        // typed next shows which.
        h.click_at(ImVec2(at_right ? glyphs.back().right - 1.0f : glyphs.front().x + 1.0f, y));
        h.type("!");
        EXPECT_EQ(h.app().timers_tab.timer_search, at_right ? "!שלום" : "שלום!");
    }
}

}  // namespace
