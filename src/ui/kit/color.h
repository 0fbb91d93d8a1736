#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <imgui.h>

namespace ui::kit {

// Colours as ImGui draws them: straight (not premultiplied) RGBA packed in an ImU32.
using Color = ImU32;

// An opaque colour from 0xRRGGBB.
constexpr Color rgb(std::uint32_t hex) {
    return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, 0xFF);
}

// Alpha as the views compute it: a 32-bit float clamped to 0..255 and truncated.
inline std::uint8_t alpha_byte(float alpha) {
    if (!(alpha > 0.0f)) return 0;  // also catches NaN
    return static_cast<std::uint8_t>(std::min(alpha, 255.0f));
}

// Premultiplied form of 0xRRGGBB at an alpha: each channel scaled by a / 255 with rounding.
struct Premultiplied {
    std::uint8_t r, g, b, a;
    bool operator==(const Premultiplied&) const = default;
};
inline Premultiplied premultiply(std::uint32_t hex, float alpha) {
    const std::uint8_t a = alpha_byte(alpha);
    auto scale = [a](std::uint32_t c) {
        return static_cast<std::uint8_t>(std::lround(static_cast<double>(c & 0xFF) * a / 255.0));
    };
    return {scale(hex >> 16), scale(hex >> 8), scale(hex), a};
}

// The colour 0xRRGGBB at an alpha, for ImGui's straight-alpha blending. Drawing it blends exactly
// like the premultiplied value above.
inline Color with_alpha(std::uint32_t hex, float alpha) {
    return (rgb(hex) & ~IM_COL32_A_MASK) | (static_cast<ImU32>(alpha_byte(alpha)) << IM_COL32_A_SHIFT);
}

namespace palette {
inline constexpr std::uint32_t kBackground = 0x0D0D12;
inline constexpr std::uint32_t kSunken = 0x12121A;
inline constexpr std::uint32_t kCard = 0x1A1A24;
inline constexpr std::uint32_t kHover = 0x22222E;
inline constexpr std::uint32_t kBorder = 0x2A2A3A;
inline constexpr std::uint32_t kOpen = 0x181822;
inline constexpr std::uint32_t kAccent = 0x7C6CF0;
inline constexpr std::uint32_t kTeal = 0x56C8BE;
inline constexpr std::uint32_t kText = 0xF5F5FA;
inline constexpr std::uint32_t kMuted = 0x78788C;
inline constexpr std::uint32_t kSecondary = 0x9A9AB0;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kWarning = 0xF0A35C;  // what needs the user's eye: a sound file gone
}  // namespace palette

}  // namespace ui::kit
