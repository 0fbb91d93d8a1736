#include "timers/text_fold.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace timers {

namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The Unicode White_Space property: the separators Zs, Zl, Zp plus the controls TAB..CR and NEL.
bool is_white(utf8proc_int32_t cp) {
    if ((cp >= 0x09 && cp <= 0x0D) || cp == 0x85) return true;
    switch (utf8proc_category(cp)) {
        case UTF8PROC_CATEGORY_ZS:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP: return true;
        default: return false;
    }
}

// Decodes the code point starting at `pos`; returns its byte length, or 0 when the bytes there
// are not valid UTF-8.
std::size_t decode(std::string_view text, std::size_t pos, utf8proc_int32_t& cp) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos);
    const auto len = utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(text.size() - pos), &cp);
    return len > 0 ? static_cast<std::size_t>(len) : 0;
}

// Length of the code point that ends at `end` (exclusive) if it is valid UTF-8 and white space,
// else 0.
std::size_t white_before(std::string_view text, std::size_t end) {
    // A code point is at most four bytes: find its lead byte.
    std::size_t start = end;
    for (std::size_t n = 1; n <= 4 && n <= end; ++n) {
        const auto byte = static_cast<unsigned char>(text[end - n]);
        if ((byte & 0xC0) != 0x80) {
            start = end - n;
            break;
        }
    }
    if (start == end) return 0;
    utf8proc_int32_t cp = 0;
    const std::size_t len = decode(text.substr(0, end), start, cp);
    return (len == end - start && is_white(cp)) ? len : 0;
}

}  // namespace

std::string_view trim_white(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        utf8proc_int32_t cp = 0;
        const std::size_t len = decode(text, begin, cp);
        if (len == 0 || !is_white(cp)) break;
        begin += len;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t len = white_before(text, end);
        if (len == 0 || end - len < begin) break;
        end -= len;
    }
    return text.substr(begin, end - begin);
}

void lower_into(std::string_view text, std::string& out) {
    out.clear();
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        // Plain ASCII has no context-dependent mappings: byte by byte, without decoding.
        out.resize(text.size());
        std::transform(text.begin(), text.end(), out.begin(), ascii_lower);
        return;
    }
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        out.assign(text);
        return;
    }
    // Full mapping in the root locale: a final capital sigma becomes "ς", "İ" becomes "i̇". ICU
    // copies bytes that do not form valid UTF-8 unchanged.
    UErrorCode status = U_ZERO_ERROR;
    icu::StringByteSink<std::string> sink(&out, static_cast<std::int32_t>(text.size()));
    icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), sink,
                              nullptr, status);
    if (U_FAILURE(status)) out.assign(text);
}

std::string to_lower(std::string_view text) {
    std::string out;
    lower_into(text, out);
    return out;
}

}  // namespace timers
