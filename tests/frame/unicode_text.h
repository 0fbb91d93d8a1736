#pragma once

// Text written and read code point by code point, for tests of characters beyond ASCII.

#include <unicode/utf8.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/utf8.h"

namespace testing_support {

// Code points as UTF-8.
inline std::string utf8(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) ui::kit::utf8::append(out, c);
    return out;
}

// The code points of UTF-8 text; a byte that is not UTF-8 reads as a negative value.
inline std::vector<UChar32> code_points(std::string_view text) {
    std::vector<UChar32> out;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        out.push_back(c);
    }
    return out;
}

}  // namespace testing_support
