/*
 * Holds the arithmetic of a turning number wheel, apart from any drawing. move_wheel advances
 * offset and velocity by one frame, while apply_offset_rows turns whole rows of that offset into a
 * change of value and leaves the remainder in the offset. type_digit reaches a value from the
 * keyboard instead and touches no motion state.
 */
#include "ui/widgets/wheel_motion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui::widgets {

namespace {
constexpr float kFlingThreshold = 40.0f;
constexpr float kRestThreshold = 0.5f;
constexpr float kSpringFactor = 0.7f;
constexpr float kDragWeight = 0.35f;
constexpr float kFlingDecay = 5.0f;
}  // namespace

bool move_wheel(WheelMotion& m, bool dragging, float drag, float dt) {
    if (dragging) {
        // A weighted average smooths the release speed: 10 points in 0.02 s at velocity 100 gives
        // 0.35 * 500 + 0.65 * 100 = 240. dt must be above zero.
        m.velocity = kDragWeight * drag / dt + (1.0f - kDragWeight) * m.velocity;
        m.offset += drag;
        return true;
    }
    if (std::fabs(m.velocity) > kFlingThreshold) {
        m.offset += dt * m.velocity;
        // The max keeps a long frame from reversing the fling: from dt = 0.2 s on, the factor is
        // 0.
        m.velocity *= std::max(1.0f - kFlingDecay * dt, 0.0f);
        return true;
    }
    m.velocity = 0.0f;
    if (std::fabs(m.offset) > kRestThreshold) {
        m.offset *= kSpringFactor;
        if (std::fabs(m.offset) < kRestThreshold) m.offset = 0.0f;
        return true;
    }
    m.offset = 0.0f;
    return false;
}

std::int32_t whole_rows(float rows) {
    // NaN would pass through the clamp, and casting it to an integer is undefined.
    if (std::isnan(rows)) return 0;
    const double r = std::round(static_cast<double>(rows));
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(r, lo, hi));
}

std::uint32_t wrap_value(std::uint32_t value, std::int64_t delta, std::uint32_t count) {
    if (count == 0) return 0;
    const std::int64_t v = static_cast<std::int64_t>(static_cast<std::int32_t>(value)) + delta;
    const std::int64_t c = count;
    // % takes the sign of the dividend: value 0, delta -1, count 24 gives -1, then 23. The last %
    // brings a sum such as 5 + 24 back to 5.
    return static_cast<std::uint32_t>(((v % c) + c) % c);
}

void apply_offset_rows(WheelMotion& m, std::uint32_t& value, std::uint32_t count) {
    const std::int32_t n = whole_rows(m.offset / kWheelRowHeight);
    if (n == 0) return;
    value = wrap_value(value, -static_cast<std::int64_t>(n), count);
    // At offset 40, n is 1: the value drops by one and 6 points stay.
    m.offset -= static_cast<float>(n) * kWheelRowHeight;
}

RowColour wheel_row_colour(std::uint32_t base_rgb, float distance) {
    const float rows = std::min(std::fabs(distance) / kWheelRowHeight, 2.5f);
    const float fade = std::clamp(1.0f - 0.4f * rows, 0.15f, 1.0f);
    auto channel = [fade](std::uint32_t c) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(static_cast<float>(c & 0xFF) * fade), 0L, 255L));
    };
    return {channel(base_rgb >> 16), channel(base_rgb >> 8), channel(base_rgb), channel(255)};
}

std::uint32_t type_digit(TypedNumber& typed, std::uint32_t digit, double now, std::uint32_t count) {
    constexpr std::uint32_t kMostDigits = 2;
    // With count 24, 2 then 3 makes 23, but 2 then 5 would make 25, so 5 starts anew.
    const bool goes_on = typed.digits > 0 && typed.digits < kMostDigits && now - typed.at < kTypingPause &&
                         now >= typed.at && typed.number * 10 + digit < count;
    typed.number = goes_on ? typed.number * 10 + digit : digit;
    typed.digits = goes_on ? typed.digits + 1 : 1;
    typed.at = now;
    return count == 0 ? 0 : typed.number % count;
}

}  // namespace ui::widgets
