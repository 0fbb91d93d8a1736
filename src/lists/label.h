#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lists {

// The longest label the timer and alarm editors take, in characters (code points): a few
// thousand, far more than a card shows. A longer label (from a hand-edited document) stays whole
// in the record until its field is changed and saved.
inline constexpr std::size_t kLabelCharacters = 4000;

// The label as an editor's field starts with: at most kLabelCharacters of it.
std::string label_for_field(std::string_view label);

// A new timer's or alarm's label, from its editor's field: the field without white space at either
// end (possibly empty).
std::string trimmed_label(std::string_view field);

// What saving an editor makes of the stored label: nothing when the field is as it opened (the
// stored label stays whole, however long), otherwise the field without white space at either end
// (possibly empty).
std::optional<std::string> edited_label(std::string_view field, std::string_view at_open);

}  // namespace lists
