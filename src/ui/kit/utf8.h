#pragma once

// Walking and rewriting UTF-8 text, code point by code point.

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace ui::kit::utf8 {

inline void append(std::string& out, char32_t c) {
    std::uint8_t bytes[4];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(c));
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

// The first `count` code points of UTF-8 text (all of it when it has fewer); a byte that is not
// UTF-8 counts as one. Looks at no more of the text than it returns.
inline std::string_view first_code_points(std::string_view text, std::size_t count) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    std::int32_t pos = 0;
    for (std::size_t n = 0; n < count && pos < length; ++n) U8_FWD_1(bytes, pos, length);
    return text.substr(0, static_cast<std::size_t>(pos));
}

inline bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Calls visit(start, bytes, code point) for each code point of UTF-8 text; the code point is
// negative for bytes that are not UTF-8 (surrogates included). Plain ASCII text is not walked.
template <typename Visit>
void each_code_point(std::string_view text, Visit visit) {
    if (is_ascii(text) || text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t pos = 0; pos < length;) {
        const std::int32_t start = pos;
        UChar32 c = 0;
        U8_NEXT(bytes, pos, length, c);
        visit(static_cast<std::size_t>(start), text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(pos - start)), c);
    }
}

// Text with some code points replaced, copied into `out` from the first replacement on; until
// then the result is the text itself.
class Rewrite {
public:
    Rewrite(std::string_view text, std::string& out) : text_(text), out_(out) {}
    void keep(std::string_view piece) {
        if (replaced_) out_.append(piece);
    }
    // Replaces the piece that starts at `start` by `with` (nothing when `with` is empty).
    void replace(std::size_t start, std::u32string_view with) {
        if (!replaced_) {
            replaced_ = true;
            out_.assign(text_.substr(0, start));
        }
        for (const char32_t c : with) append(out_, c);
    }
    bool replaced() const { return replaced_; }
    std::string_view result() const { return replaced_ ? std::string_view(out_) : text_; }

private:
    std::string_view text_;
    std::string& out_;
    bool replaced_ = false;
};

}  // namespace ui::kit::utf8
