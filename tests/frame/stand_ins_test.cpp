// Characters as ImGui's 16-bit code units: every character comes back exactly as it went in,
// private-use ones included, before and after the stand-ins run out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/kit/stand_ins.h"
#include "unicode_text.h"

namespace {

using testing_support::code_points;
using testing_support::utf8;
using ui::kit::StandIns;

// The text as ImGui takes it, and back.
std::string round_trip(StandIns& stand_ins, std::string_view text, std::string* encoded = nullptr) {
    std::string scratch;
    std::string back(stand_ins.encode(text, scratch));
    // Bytes that are not UTF-8 (negative) pass as they are.
    for (const UChar32 c : code_points(back)) EXPECT_LE(c, 0xFFFF) << "U+" << std::hex << c << " cannot reach ImGui";
    if (encoded != nullptr) *encoded = back;
    stand_ins.decode(back);
    return back;
}

// Distinct characters beyond U+FFFF: CJK Extension B from U+20000.
std::u32string distinct_characters(std::size_t n, char32_t from = 0x20000) {
    std::u32string out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(from + static_cast<char32_t>(i));
    return out;
}

TEST(StandIns, EveryCharacterComesBackAsItself) {
    StandIns stand_ins;
    // Emoji first, so that stand-ins are handed out before the private-use characters are seen.
    const std::vector<std::string> texts = {
        "🍵 ☕ 👨‍👩‍👧 🫖",
        "A\uE200B",                       // the first stand-in of an earlier design
        "\uE000 \uE0B0 \uF000 \uF8FF",    // powerline and icon-font characters, the block's ends
        "\uF0C0\uF500",                   // characters whose code units are a head and a tail
        utf8(U"\U000F0000 \U0010FFFD"),   // supplementary private use
        "Tea", "", "Trà お茶 שלום",
        "bad \xFF bytes \xED\xA0\x80",    // not UTF-8: left for ImGui to show as U+FFFD
    };
    for (const std::string& text : texts) EXPECT_EQ(round_trip(stand_ins, text), text);
    // Still exact once these characters hold stand-ins: "A\uE200B" never becomes "A🍵B".
    for (const std::string& text : texts) EXPECT_EQ(round_trip(stand_ins, text), text);
}

TEST(StandIns, APrivateUseCharacterDrawsAsItselfWhateverWasSeenBefore) {
    StandIns stand_ins;
    std::string scratch;
    stand_ins.encode(utf8(distinct_characters(500)), scratch);
    std::string encoded;
    EXPECT_EQ(round_trip(stand_ins, "\uE200", &encoded), "\uE200");
    const auto units = code_points(encoded);
    ASSERT_EQ(units.size(), 1u);
    const StandIns::Drawn drawn = stand_ins.drawn_as(static_cast<char32_t>(units[0]));
    EXPECT_EQ(drawn.kind, StandIns::Kind::Character);
    EXPECT_EQ(drawn.character, U'\uE200') << "its code unit draws the character's own glyph";
}

TEST(StandIns, AfterTheStandInsRunOutCharactersTravelAsPairsAndComeBackExactly) {
    StandIns stand_ins;
    std::string scratch;
    const std::u32string first = distinct_characters(StandIns::kCount);
    stand_ins.encode(utf8(first), scratch);
    ASSERT_EQ(stand_ins.handed_out(), StandIns::kCount);

    const std::string late = utf8(U"x\U0001F9C9y\uE0B0\U0010FFFF");
    std::string encoded;
    EXPECT_EQ(round_trip(stand_ins, late, &encoded), late);
    const auto units = code_points(encoded);
    ASSERT_EQ(units.size(), 8u) << "x, a pair, y, a pair, a pair";
    EXPECT_EQ(stand_ins.drawn_as(static_cast<char32_t>(units[1])).kind, StandIns::Kind::Box);
    EXPECT_EQ(stand_ins.drawn_as(static_cast<char32_t>(units[2])).kind, StandIns::Kind::Nothing);
    // The characters that have stand-ins keep them.
    EXPECT_EQ(round_trip(stand_ins, utf8(first)), utf8(first));
    EXPECT_EQ(stand_ins.handed_out(), StandIns::kCount);
}

TEST(StandIns, HalfAPairIsDroppedAndEditingKeepsPairsWhole) {
    // The pair that spells U+1F9C9.
    const std::string head = utf8(U"\uF13E");
    const std::string tail = utf8(U"\uF6C9");
    const std::string mate = utf8(U"\U0001F9C9");
    StandIns stand_ins;
    struct Case {
        std::string edited;
        std::string decoded;
        std::vector<std::size_t> lone;
    };
    const std::vector<Case> cases = {
        {"a" + head + tail + "b", "a" + mate + "b", {}},
        {"a" + head + "b", "ab", {1}},
        {"a" + tail + "b", "ab", {1}},
        {head + head + tail, mate, {0}},
        {head + tail + tail, mate, {6}},
        {"a" + head, "a", {1}},
    };
    for (const Case& c : cases) {
        std::string text = c.edited;
        stand_ins.decode(text);
        EXPECT_EQ(text, c.decoded);
        EXPECT_EQ(StandIns::lone_halves(c.edited), c.lone);
    }
    // A cursor between a head and its tail moves out of the pair, the way it was going.
    const std::string pair = "a" + head + tail + "b";
    EXPECT_EQ(StandIns::outside_pair(pair, 4, false), 7u);
    EXPECT_EQ(StandIns::outside_pair(pair, 4, true), 1u);
    for (const std::size_t pos : {0u, 1u, 7u, 8u}) EXPECT_EQ(StandIns::outside_pair(pair, pos, false), pos);
}

}  // namespace
