#pragma once

#include <cstdint>

namespace ui::widgets {

// Height of one row of a time wheel, points.
inline constexpr float kWheelRowHeight = 34.0f;

// The drum's displacement from rest (points, positive = down) and its fling speed (points per
// second). Kept between frames in the toolkit's per-widget memory.
struct WheelMotion {
    float offset = 0.0f;
    float velocity = 0.0f;
};

// One frame of motion: follows the pointer while dragged (`drag` is its vertical movement this
// frame), flings after release while faster than 40 points per second, otherwise springs back to
// rest. `dt` is the frame time, already clamped. Returns true while the drum is still moving and
// wants another frame.
bool move_wheel(WheelMotion& motion, bool dragging, float drag, float dt);

// Rounds a distance in rows to a whole count, halves away from zero; saturates at the 32-bit
// range, and NaN counts as no rows.
std::int32_t whole_rows(float rows);

// (value + delta) mod count with a Euclidean remainder, so the result is always 0 .. count - 1.
// The value is taken as a signed 32-bit number. A count of 0 yields 0.
std::uint32_t wrap_value(std::uint32_t value, std::int64_t delta, std::uint32_t count);

// Takes whole rows out of the offset: dragging the drum down by a row selects the previous value.
void apply_offset_rows(WheelMotion& motion, std::uint32_t& value, std::uint32_t count);

// A number typed on a focused wheel, digit by digit: "1" then "5" is 15. A digit after a pause, or
// one that would make a number the wheel does not have (a third digit, 7 after 3 on the hours),
// starts a new number.
struct TypedNumber {
    std::uint32_t number = 0;
    std::uint32_t digits = 0;  // 0: nothing typed yet
    double at = 0.0;           // when the last digit came, seconds
};
inline constexpr double kTypingPause = 1.0;
// Takes one digit typed at `now` and returns the value the wheel shows for it (0 .. count - 1).
std::uint32_t type_digit(TypedNumber& typed, std::uint32_t digit, double now, std::uint32_t count);

// The colour of a wheel row at a vertical distance from the centre, as premultiplied RGBA: the
// base colour faded by clamp(1 - 0.4 * min(distance / row height, 2.5), 0.15, 1).
struct RowColour {
    std::uint8_t r, g, b, a;
    bool operator==(const RowColour&) const = default;
};
RowColour wheel_row_colour(std::uint32_t base_rgb, float distance);

}  // namespace ui::widgets
