#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui::kit {

// Right-to-left text (Hebrew, Arabic, ...) in the order it is drawn.
//
// Text is kept in the order it was typed. Dear ImGui draws a line's characters from left to right,
// so a line with right-to-left characters is drawn from a copy in visual order: ICU's
// bidirectional algorithm orders its runs (a line takes the direction of its first strong
// character, left to right when it has none), mirrored characters such as brackets turn round in
// right-to-left runs, and since ImGui shapes nothing, Arabic letters take the joined forms that
// fonts hold as characters of their own (the presentation forms, through ICU's u_shapeArabic). A
// combining mark stays after its base, where ImGui draws it over the base.
//
// Only the first step is taken for every line: a quick scan for right-to-left characters.

// Whether the text holds a right-to-left character or mark.
bool has_right_to_left(std::string_view text);

class VisualOrder {
public:
    // One character of a line, in the order drawn.
    struct Item {
        std::uint32_t logical = 0;  // its index among the line's code points
        char32_t shown = 0;         // what is drawn: the character, its mirror or joined form; 0 for nothing
        bool right_to_left = false;
    };
    // Whether a joined form can be drawn (some font has it); a form that cannot is drawn as the
    // letter that was typed.
    using Drawable = std::function<bool(char32_t)>;

    VisualOrder();
    ~VisualOrder();
    VisualOrder(const VisualOrder&) = delete;
    VisualOrder& operator=(const VisualOrder&) = delete;

    // The characters of a line of code points in the order drawn, one item per code point. Valid
    // until the next call.
    const std::vector<Item>& order(std::u32string_view line, const Drawable& drawable);
    // A line of UTF-8 text as drawn, into `out` (bytes that are not UTF-8 count as U+FFFD).
    void reorder(std::string_view line, const Drawable& drawable, std::string& out);

private:
    void shape(const Drawable& drawable);
    void find_levels();
    void arrange();

    struct Bidi;  // ICU's paragraph object, kept from line to line
    std::unique_ptr<Bidi> bidi_;
    std::u32string line_;
    std::u16string utf16_;
    std::u16string shaped_;
    std::vector<std::int32_t> first_unit_;  // of each code point, in utf16_
    std::vector<char32_t> shown_;            // by code point
    std::vector<std::uint8_t> levels_;       // by code point; odd is right to left
    std::vector<std::uint32_t> clusters_;    // first code point of each cluster (a base and its marks)
    std::vector<std::uint8_t> cluster_levels_;
    std::vector<std::int32_t> visual_;       // clusters in the order drawn
    std::vector<Item> items_;
    std::u32string decoded_;
};

}  // namespace ui::kit
