/*
 * Prepares stored labels for an editor's field and turns the field's text back into a label on
 * saving.
 */
#include "lists/label.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "timers/text_fold.h"

namespace lists {

std::string label_for_field(std::string_view label) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(label.data());
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(label.size(), INT32_MAX));
    std::int32_t end = 0;
    // Steps over a whole code point at a time, so the cut never splits a UTF-8 sequence.
    for (std::size_t n = 0; n < kLabelCharacters && end < length; ++n) U8_FWD_1(bytes, end, length);
    return std::string(label.substr(0, static_cast<std::size_t>(end)));
}

std::string trimmed_label(std::string_view field) { return std::string(timers::trim_white(field)); }

std::optional<std::string> edited_label(std::string_view field, std::string_view at_open) {
    // Compared before trimming, so an untouched field keeps even a shortened label whole.
    if (field == at_open) return std::nullopt;
    return trimmed_label(field);
}

}  // namespace lists
