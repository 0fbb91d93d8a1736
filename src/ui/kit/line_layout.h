#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ui::kit {

// Where the characters of a line of text are drawn, for a text field whose cursor and selection
// count the code units of the text in the order it was typed while the line is drawn in visual
// order (see VisualOrder): a character typed after another may be drawn to its left.
struct LineLayout {
    struct Place {
        int unit = 0;  // the character's first code unit in the text as typed
        float left = 0.0f;
        float right = 0.0f;
        bool right_to_left = false;
    };

    std::string drawn;          // the line as drawn, left to right (UTF-8, with stand-ins)
    std::vector<Place> places;  // of each character, in the order typed
    int units = 0;              // code units of the whole text

    // Where the cursor before the code unit `unit` is drawn: after the character typed before it
    // (on its left side when that one runs right to left), or before the first character.
    float caret(int unit) const;
    // The cursor position (a code unit) nearest to x.
    int unit_at(float x) const;
    // The stretches, left to right, where the characters of the code units [from, to) are drawn.
    std::vector<std::pair<float, float>> spans(int from, int to) const;
};

}  // namespace ui::kit
