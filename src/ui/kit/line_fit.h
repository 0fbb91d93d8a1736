#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ui::kit {

// Cutting a line of text to a width, with an ellipsis. Only the start of a text that could show
// is ever looked at, so a label of any length (a hand-edited document may hold megabytes) costs
// what a short one does.

// How many characters (code points) of a line could show in `width` points of text at `size`
// points: no glyph of the program's fonts that advances at all is narrower than a fifth of its
// size. At least 8, at most 4 096 (a screen's worth at any size).
std::size_t characters_that_could_show(float width, float size);

// The longest start of `text` that `fits` once an ellipsis ("…") follows it: cut where a
// user-perceived character starts (a letter with its accents, an emoji sequence, stay whole),
// with the white space before the cut dropped. Just the ellipsis when no start fits. Asks `fits`
// about as many candidates as the logarithm of the text's length.
std::string cut_with_ellipsis(std::string_view text, const std::function<bool(std::string_view)>& fits);

}  // namespace ui::kit
