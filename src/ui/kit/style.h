#pragma once

#include <optional>

#include <imgui.h>

#include "ui/kit/color.h"
#include "ui/kit/fonts.h"

namespace ui::kit {

// Metrics of the theme that the layout layer applies.
inline constexpr float kItemSpacing = 10.0f;
inline constexpr float kInteractiveWidth = 48.0f;
inline constexpr float kInteractiveHeight = 44.0f;
inline const ImVec2 kButtonPadding{16.0f, 12.0f};
inline constexpr float kCornerRadius = 8.0f;
inline constexpr float kCheckboxSize = 28.0f;
inline constexpr float kCheckboxInner = 22.0f;
inline constexpr float kCheckboxGap = 8.0f;  // between the box and its caption
inline constexpr float kSwitchWidth = 44.0f;
inline constexpr float kSwitchHeight = 24.0f;
inline constexpr float kSliderWidth = 100.0f;
inline constexpr float kSliderRail = 8.0f;

// The five text styles.
inline constexpr float kSmallSize = 15.0f;
inline constexpr float kBodySize = 18.0f;
inline constexpr float kButtonSize = 18.0f;
inline constexpr float kHeadingSize = 22.0f;

struct TextStyle {
    float size = kBodySize;
    Color color = rgb(palette::kText);
    Family family = Family::Proportional;
    // Digits in cells of one width (the widest digit's), so that a changing number keeps its
    // place and columns of numbers line up. Inter's digits are proportional, and the toolkit
    // applies no font features that would pick its tabular ones.
    bool tabular = false;
};

struct ButtonStyle {
    ImVec2 size{0.0f, 0.0f};      // exact size along an axis where > 0
    ImVec2 min_size{0.0f, 0.0f};  // at least this along an axis (the interactive size always applies)
    float text_size = kButtonSize;
    std::optional<Color> fill;        // the button's own fill instead of the theme's
    std::optional<Color> text_color;  // else the theme's text colour
    bool selected = false;            // the theme's selected look
    bool enabled = true;              // disabled: half opacity, no input
    bool frameless = false;           // text only, in every state
    bool selectable = false;          // off: a frame only while hovered; on: the selected look
    bool outlined = false;            // selectable and off: an outline at rest, a toggle's look
    ImVec2 padding = kButtonPadding;  // between the frame and the caption
    float radius = kCornerRadius;
};

struct Margin {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    static constexpr Margin all(float m) { return {m, m, m, m}; }
    static constexpr Margin symmetric(float x, float y) { return {x, x, y, y}; }
};

// The colour the window shell clears the window to before it draws a frame. A square-cornered
// panel of exactly this colour leaves its background to the clear instead of filling it again:
// the same pixels, one full-window fill less for a software renderer.
inline constexpr std::uint32_t kBackdrop = palette::kBackground;

struct FrameStyle {
    Color fill = rgb(palette::kCard);
    Margin inner_margin;
    float outline_width = 0.0f;
    Color outline = rgb(palette::kBorder);
    float radius = 0.0f;
};

struct RowStyle {
    float min_height = kInteractiveHeight;
    float spacing = kItemSpacing;
};

enum class Align : unsigned char { Left, Center };

struct TextFieldStyle {
    float text_size = kBodySize;
    Color fill = rgb(palette::kCard);
    ImVec2 padding{12.0f, 8.0f};
    float width = -1.0f;  // -1: the available width
    // At most this many characters (code points); what is typed or pasted beyond is dropped.
    // 0: no limit.
    std::size_t max_characters = 0;
};

// How a long list is built row by row (see Ui::virtual_rows).
struct RowsStyle {
    float spacing = kItemSpacing;  // between two rows
    int reveal = -1;               // a row built whatever the scroll position (-1: none)
};

}  // namespace ui::kit
