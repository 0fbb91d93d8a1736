#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ui::kit {

// Characters as the 16-bit code units Dear ImGui holds.
//
// Dear ImGui 1.86 keeps a character in 16 bits, and its UTF-8 reader turns surrogate code points
// into U+FFFD, so a character beyond U+FFFF (most emoji) cannot reach it as itself. Such
// characters travel under stand-ins from the private-use area, U+E000–U+F8FF, and so do the
// private-use characters themselves (an icon font's glyphs, say): every private-use code unit
// inside ImGui is then one of ours, and turns back into exactly the character it stands for
// whatever the user types or pastes. A stand-in is handed out when its character is first seen
// and kept for the session. Once they have run out, a character travels as a pair of code units
// that spell its code point: a head, drawn as a box, then a tail, drawn as nothing.
class StandIns {
public:
    static constexpr char32_t kFirst = 0xE000;  // stand-ins: U+E000–U+F0BF
    static constexpr std::size_t kCount = 4288;
    static constexpr char32_t kFirstHead = kFirst + kCount;  // heads: U+F0C0–U+F4FF, the code point's bits 10–20
    static constexpr std::size_t kHeads = 0x440;
    static constexpr char32_t kFirstTail = kFirstHead + kHeads;  // tails: U+F500–U+F8FF, its bits 0–9
    static constexpr std::size_t kTails = 0x400;
    static constexpr char32_t kLast = kFirstTail + kTails - 1;
    static_assert(kFirstHead == 0xF0C0 && kLast == 0xF8FF, "the private-use area, all of it");
    static constexpr std::size_t kHalfBytes = 3;  // a head or a tail in UTF-8

    // Whether a character travels as something else: beyond U+FFFF, or of the private-use area.
    static bool travels_as_stand_in(char32_t c) { return c > 0xFFFF || (c >= kFirst && c <= kLast); }
    static bool is_head(char32_t unit) { return unit >= kFirstHead && unit < kFirstTail; }
    static bool is_tail(char32_t unit) { return unit >= kFirstTail && unit <= kLast; }

    // What a code unit inside ImGui draws: a character (itself, or the one it stands in for), the
    // box of a pair's head, or nothing (a pair's tail).
    enum class Kind : unsigned char { Character, Box, Nothing };
    struct Drawn {
        Kind kind = Kind::Character;
        char32_t character = 0;
    };
    Drawn drawn_as(char32_t unit) const;

    // Text as ImGui takes it: `text` itself when nothing in it travels as something else, else the
    // text rewritten into `out`.
    std::string_view encode(std::string_view text, std::string& out);
    // One character as ImGui takes it, appended to `out`.
    void encode(char32_t c, std::string& out);
    // Text from ImGui back into the characters it stands for. A head or a tail without its other
    // half (half a pair deleted) is dropped.
    void decode(std::string& text) const;
    // How many stand-ins are handed out.
    std::size_t handed_out() const { return stood_for_.size(); }

    // Text being edited keeps pairs whole: the byte positions of heads and tails that have lost
    // their other half, and a position between a head and its tail moved out of the pair (before
    // the head when moving `backwards`, else after the tail).
    static std::vector<std::size_t> lone_halves(std::string_view text);
    static std::size_t outside_pair(std::string_view text, std::size_t pos, bool backwards);

private:
    // The character's stand-in, handed out now if need be; 0 when they have run out.
    char32_t stand_in(char32_t c);

    std::unordered_map<char32_t, char32_t> stand_in_of_;
    std::vector<char32_t> stood_for_;  // by stand-in − kFirst
};

}  // namespace ui::kit
