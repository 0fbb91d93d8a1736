#include "ui/kit/stand_ins.h"

#include <utility>

#include "ui/kit/utf8.h"

namespace ui::kit {

namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The code point at a byte position of UTF-8 text; -1 when there is none.
UChar32 code_point_at(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return -1;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto i = static_cast<std::int32_t>(pos);
    UChar32 c = -1;
    // Four bytes are the longest UTF-8 sequence, so the end is capped there; ill-formed bytes
    // leave c negative.
    U8_NEXT(bytes, i, static_cast<std::int32_t>(std::min<std::size_t>(text.size(), pos + 4)), c);
    return c;
}

}  // namespace

StandIns::Drawn StandIns::drawn_as(char32_t unit) const {
    if (is_head(unit)) return {Kind::Box, 0};
    if (is_tail(unit)) return {Kind::Nothing, 0};
    if (unit >= kFirst && unit < kFirstHead) {
        const std::size_t slot = unit - kFirst;
        // A slot not handed out yet falls through and is drawn as itself, which decode recognises
        // and keeps.
        if (slot < stood_for_.size()) return {Kind::Character, stood_for_[slot]};
    }
    return {Kind::Character, unit};
}

char32_t StandIns::stand_in(char32_t c) {
    if (const auto it = stand_in_of_.find(c); it != stand_in_of_.end()) return it->second;
    if (stood_for_.size() >= kCount) return 0;
    const char32_t unit = kFirst + static_cast<char32_t>(stood_for_.size());
    stood_for_.push_back(c);
    stand_in_of_.emplace(c, unit);
    return unit;
}

std::string_view StandIns::encode(std::string_view text, std::string& out) {
    utf8::Rewrite rewrite(text, out);
    utf8::each_code_point(text, [&](std::size_t start, std::string_view piece, UChar32 c) {
        if (c < 0 || !travels_as_stand_in(static_cast<char32_t>(c))) return rewrite.keep(piece);
        rewrite.replace(start, {});
        encode(static_cast<char32_t>(c), out);
    });
    return rewrite.result();
}

void StandIns::encode(char32_t c, std::string& out) {
    if (!travels_as_stand_in(c)) return utf8::append(out, c);
    if (const char32_t unit = stand_in(c); unit != 0) return utf8::append(out, unit);
    // With the table full, U+1F600 becomes the head 0xF0C0 + 0x7D = U+F13D and the tail 0xF500 +
    // 0x200 = U+F700.
    utf8::append(out, kFirstHead + (c >> 10));
    utf8::append(out, kFirstTail + (c & 0x3FF));
}

void StandIns::decode(std::string& text) const {
    std::string out;
    utf8::Rewrite rewrite(text, out);
    char32_t head = 0;  // a head waiting for its tail, already taken out of the text
    utf8::each_code_point(text, [&](std::size_t start, std::string_view piece, UChar32 c) {
        // Clearing the head at each step means only the very next code point can complete it;
        // otherwise it stays dropped.
        const char32_t waiting = std::exchange(head, 0);
        if (c < static_cast<UChar32>(kFirst) || c > static_cast<UChar32>(kLast)) return rewrite.keep(piece);
        const auto unit = static_cast<char32_t>(c);
        if (is_head(unit)) {
            head = unit;
            return rewrite.replace(start, {});
        }
        if (is_tail(unit)) {
            const char32_t character = waiting == 0 ? 0 : ((waiting - kFirstHead) << 10) | (unit - kFirstTail);
            if (character == 0 || character > kMaxCodePoint || is_surrogate(character)) return rewrite.replace(start, {});
            const char32_t one[] = {character};
            return rewrite.replace(start, {one, 1});
        }
        const Drawn drawn = drawn_as(unit);
        if (drawn.character == unit) return rewrite.keep(piece);
        const char32_t one[] = {drawn.character};
        rewrite.replace(start, {one, 1});
    });
    if (rewrite.replaced()) text = std::move(out);
}

std::vector<std::size_t> StandIns::lone_halves(std::string_view text) {
    std::vector<std::size_t> lone;
    std::size_t head = std::string_view::npos;  // position of a head waiting for its tail
    utf8::each_code_point(text, [&](std::size_t start, std::string_view, UChar32 c) {
        const bool tail = c >= 0 && is_tail(static_cast<char32_t>(c));
        // For head, head, tail, the second head reports position 0 as lone and then waits at 3
        // itself. Positions come out ascending, so keep_pairs_whole can delete from the back
        // without shifting the rest.
        if (head != std::string_view::npos && !tail) lone.push_back(head);
        if (tail && head == std::string_view::npos) lone.push_back(start);
        head = c >= 0 && is_head(static_cast<char32_t>(c)) ? start : std::string_view::npos;
    });
    if (head != std::string_view::npos) lone.push_back(head);
    return lone;
}

std::size_t StandIns::outside_pair(std::string_view text, std::size_t pos, bool backwards) {
    // The first test also keeps the unsigned subtraction from wrapping. With a head at 0 and its
    // tail at 3, position 3 becomes 0 or 6.
    if (pos < kHalfBytes || pos > text.size()) return pos;
    const UChar32 before = code_point_at(text, pos - kHalfBytes);
    const UChar32 after = code_point_at(text, pos);
    if (before < 0 || after < 0 || !is_head(static_cast<char32_t>(before)) || !is_tail(static_cast<char32_t>(after))) return pos;
    return backwards ? pos - kHalfBytes : pos + kHalfBytes;
}

}  // namespace ui::kit
