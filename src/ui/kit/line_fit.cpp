/*
 * Shortens a line by trying candidate cuts on a caller-supplied test. The text is split into code
 * points, these are grouped into clusters, and the cluster ends become the allowed cuts, over
 * which a binary search runs. Positions are byte offsets into the caller's text throughout. The
 * estimate of how many characters could show stands apart and depends only on width and font size.
 */
#include "ui/kit/line_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <utf8proc.h>

namespace ui::kit {

namespace {

constexpr std::string_view kEllipsis = "\u2026";
constexpr float kNarrowestGlyph = 0.2f;  // of the font size
constexpr std::size_t kFewest = 8;
constexpr std::size_t kMost = 4096;

struct CodePoint {
    std::size_t start;
    utf8proc_int32_t value;  // -1 for a byte that is not UTF-8
};

// A byte that can't be decoded becomes an entry of its own with value -1 and moves on by one, so
// the loop ends on any input.
std::vector<CodePoint> code_points(std::string_view text) {
    std::vector<CodePoint> out;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    std::size_t pos = 0;
    while (pos < text.size()) {
        utf8proc_int32_t c = -1;
        const utf8proc_ssize_t n = utf8proc_iterate(bytes + pos, static_cast<utf8proc_ssize_t>(text.size() - pos), &c);
        out.push_back({pos, n > 0 ? c : -1});
        pos += n > 0 ? static_cast<std::size_t>(n) : 1;
    }
    return out;
}

// Byte offsets where a user-perceived character (grapheme cluster) starts, after the first.
std::vector<std::size_t> cluster_starts(const std::vector<CodePoint>& points) {
    std::vector<std::size_t> starts;
    // Carried from pair to pair, because flags and joined emoji can't be split correctly by
    // looking at two neighbours alone.
    utf8proc_int32_t state = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const utf8proc_int32_t before = points[i - 1].value;
        const utf8proc_int32_t here = points[i].value;
        // An undecodable byte is a cluster by itself. For "e", a combining accent and "x" at
        // offsets 0, 1 and 3, only 3 is a start.
        if (before < 0 || here < 0 || utf8proc_grapheme_break_stateful(before, here, &state)) {
            starts.push_back(points[i].start);
        }
    }
    return starts;
}

bool is_space(utf8proc_int32_t c) {
    // The category lookup is for real code points, so the -1 marker is answered first.
    if (c < 0) return false;
    switch (utf8proc_category(c)) {
        case UTF8PROC_CATEGORY_ZS:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP: return true;
        default: return c == '\t' || c == '\n' || c == '\r';
    }
}

// The start of the text up to `end` without the white space it ends with, then the ellipsis.
std::string with_ellipsis(std::string_view text, const std::vector<CodePoint>& points, std::size_t end) {
    // For "ab cd" cut at 3, the search lands on "c", the loop steps back over the space, and "ab"
    // is kept.
    auto last = std::lower_bound(points.begin(), points.end(), end,
                                 [](const CodePoint& p, std::size_t at) { return p.start < at; });
    while (last != points.begin() && is_space(std::prev(last)->value)) --last;
    const std::size_t kept = last == points.end() ? end : std::min(end, last->start);
    std::string out(text.substr(0, kept));
    out.append(kEllipsis);
    return out;
}

}  // namespace

std::size_t characters_that_could_show(float width, float size) {
    // Written as negations so that NaN also ends up here.
    if (!(size > 0.0f) || !(width > 0.0f)) return kFewest;
    const float n = std::ceil(width / (kNarrowestGlyph * size)) + 1.0f;
    // Compared as a float first, since converting a huge or infinite value to an integer is
    // undefined. Width 100 at size 10 gives 51.
    return n >= static_cast<float>(kMost) ? kMost : std::max(kFewest, static_cast<std::size_t>(n));
}

// The result ends in an ellipsis even when all of the text is kept. `fits` must not accept a
// longer start after refusing a shorter one, or the halving may miss the longest.
std::string cut_with_ellipsis(std::string_view text, const std::function<bool(std::string_view)>& fits) {
    const std::vector<CodePoint> points = code_points(text);
    std::vector<std::size_t> ends = cluster_starts(points);
    if (!text.empty()) ends.push_back(text.size());
    // The longest fitting start, by halving: ends[found] fits, ends past `beyond` do not.
    std::ptrdiff_t found = -1;
    auto beyond = static_cast<std::ptrdiff_t>(ends.size());
    while (beyond - found > 1) {
        const std::ptrdiff_t mid = found + (beyond - found) / 2;
        if (fits(with_ellipsis(text, points, ends[static_cast<std::size_t>(mid)]))) {
            found = mid;
        } else {
            beyond = mid;
        }
    }
    if (found < 0) return std::string(kEllipsis);
    return with_ellipsis(text, points, ends[static_cast<std::size_t>(found)]);
}

}  // namespace ui::kit
