// Right-to-left text in the order it is drawn, and where a text field's cursor and selection go
// over it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/kit/line_layout.h"
#include "ui/kit/visual_order.h"

namespace {

using ui::kit::LineLayout;
using ui::kit::VisualOrder;

// Answers to the question whether a character can be drawn. The first lets reordering use joined
// Arabic forms; the second rules them out, so the letters have to stay as typed.
bool every_form(char32_t) { return true; }
bool no_form(char32_t) { return false; }

// A right-to-left mark counts although it is invisible. The byte D7 alone does not: it begins a
// Hebrew letter in UTF-8, but without its second byte it is no character.
TEST(VisualOrder, OnlyTextWithRightToLeftCharactersIsReordered) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Tea", false}, {"Trà Việt Nam", false}, {"お茶 🍵", false}, {"\uE0B0 \u2192", false}, {"", false},
        {"Tea ☕ שלום 12", true}, {"مرحبا", true}, {"\uFEFB", true}, {"a\u200Fb", true}, {"bad \xD7", false},
    };
    for (const auto& [text, rtl] : cases) EXPECT_EQ(ui::kit::has_right_to_left(text), rtl) << text;
}

TEST(VisualOrder, LinesAreDrawnInVisualOrder) {
    struct Case {
        const char* name;
        std::string logical;
        std::string drawn;
        VisualOrder::Drawable drawable;
    };
    // The drawn strings list characters from left to right as they appear on screen. In the joined
    // case four letters become three characters, since lam and alef share one.
    const std::vector<Case> cases = {
        {"Hebrew in a left-to-right line, the number after it", "Tea ☕ שלום 12", "Tea ☕ 12 םולש", every_form},
        {"a right-to-left line", "שלום עולם", "םלוע םולש", every_form},
        {"brackets turn round", "שלום (עולם)", "(םלוע) םולש", every_form},
        {"Hebrew points stay after their letters", "שָׁלוֹם", "םוֹלשָׁ", every_form},
        {"Arabic letters joined, lam and alef as one", "سلام", "\uFEE1\uFEFC\uFEB3", every_form},
        {"Arabic letters as typed where no font has the joined forms", "سلام", "\u0645\u0627\u0644\u0633", no_form},
        {"Arabic with a number", "العدد 12", "12 \uFEA9\uFEAA\uFECC\uFEDF\uFE8D", every_form},
        {"directional marks are not drawn", "a\u200Fb", "ab", every_form},
    };
    // One object and one output string serve all cases, so a result must replace the one before it
    // and not add to it.
    VisualOrder order;
    std::string drawn;
    for (const Case& c : cases) {
        order.reorder(c.logical, c.drawable, drawn);
        EXPECT_EQ(drawn, c.drawn) << c.name;
    }
}

TEST(VisualOrder, EachItemKnowsItsCharacterAsTyped) {
    VisualOrder order;
    const auto& items = order.order(U"ab \u05D0\u05D1", every_form);
    ASSERT_EQ(items.size(), 5u);
    // Alef is typed at 3 and bet at 4, but bet is drawn first from the left, so the last two
    // indices are swapped.
    const std::vector<std::uint32_t> logical = {0, 1, 2, 4, 3};
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].logical, logical[i]) << i;
        EXPECT_EQ(items[i].right_to_left, i >= 3) << i;
    }
}

// "ab" then Hebrew alef, bet, drawn "ab" + bet + alef: each character 10 wide.
LineLayout mixed_line() {
    LineLayout line;
    line.units = 4;
    // A place gives the character's index as typed, its left and right edges, and whether it runs
    // right to left. Alef, typed third, lies at 30 to 40, to the right of bet.
    line.places = {{0, 0, 10, false}, {1, 10, 20, false}, {2, 30, 40, true}, {3, 20, 30, true}};
    return line;
}

TEST(LineLayout, TheCursorSitsAfterTheCharacterTypedBeforeIt) {
    const LineLayout line = mixed_line();
    // After a left-to-right character the cursor is at its right edge, after a right-to-left one
    // at its left. Positions 2 and 4 therefore both fall on 20: after b, and after bet.
    const std::vector<std::pair<int, float>> carets = {{0, 0}, {1, 10}, {2, 20}, {3, 30}, {4, 20}};
    for (const auto& [unit, x] : carets) EXPECT_EQ(line.caret(unit), x) << unit;
    // A line that starts right to left: the cursor before it is on its right.
    LineLayout hebrew;
    hebrew.units = 1;
    hebrew.places = {{0, 0, 10, true}};
    EXPECT_EQ(hebrew.caret(0), 10);
    EXPECT_EQ(hebrew.caret(1), 0);
    EXPECT_EQ(LineLayout{}.caret(0), 0);
}

TEST(LineLayout, APointerPositionGivesTheNearestCursorPosition) {
    const LineLayout line = mixed_line();
    // The half of the character that is hit decides. Bet covers 20 to 30: 22 is nearer its left
    // edge, the cursor after it (4), and 28 nearer its right, the cursor before it (3). Points
    // beyond either end take the cursor position at that end.
    const std::vector<std::pair<float, int>> hits = {
        {-5, 0}, {2, 0}, {8, 1}, {12, 1}, {18, 2}, {22, 4}, {28, 3}, {32, 3}, {38, 2}, {100, 2},
    };
    for (const auto& [x, unit] : hits) EXPECT_EQ(line.unit_at(x), unit) << x;
}

TEST(LineLayout, ASelectionCoversTheCharactersWhereverTheyAreDrawn) {
    const LineLayout line = mixed_line();
    using Spans = std::vector<std::pair<float, float>>;
    // Characters that touch are merged, so the whole line is one span and not four.
    EXPECT_EQ(line.spans(0, 4), (Spans{{0, 40}}));
    EXPECT_EQ(line.spans(1, 3), (Spans{{10, 20}, {30, 40}})) << "b and alef, apart";
    EXPECT_EQ(line.spans(3, 1), (Spans{{10, 20}, {30, 40}})) << "either way round";
    EXPECT_TRUE(line.spans(2, 2).empty());
}

}  // namespace
