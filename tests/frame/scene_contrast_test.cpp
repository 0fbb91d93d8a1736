// The texts inside the ring (the phase, the remaining time, the round) against the brightest part
// of each scene that can lie behind them: the picture under the ring's face, with the brightest of
// the animation's shapes and the tap pulse over it, and the face over all of that. Each must read
// at 4.5:1 or better.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "assets/assets.h"
#include "pomodoro/records.h"
#include "ui/kit/color.h"
#include "ui/pomodoro/scene.h"
#include "ui/pomodoro/scene_texture.h"

namespace {

namespace palette = ui::kit::palette;

struct Rgb {
    double r, g, b;  // 0..255, as the renderer blends them
};

Rgb hex(std::uint32_t c) {
    return {static_cast<double>((c >> 16) & 0xFF), static_cast<double>((c >> 8) & 0xFF), static_cast<double>(c & 0xFF)};
}

// `top` at alpha a (0..255) over `below`, as the renderer blends: in the stored values.
Rgb over(Rgb top, double a, Rgb below) {
    const double t = a / 255.0;
    return {top.r * t + below.r * (1 - t), top.g * t + below.g * (1 - t), top.b * t + below.b * (1 - t)};
}

// WCAG's relative luminance and contrast ratio.
double luminance(Rgb c) {
    const auto lin = [](double v) {
        v /= 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double contrast(Rgb a, Rgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The brightest pixel of the shaded picture under the face of the largest ring a scene can have
// (a square scene: the ring's radius is 0.32 of the picture's side).
Rgb brightest_under_face(pomodoro::SceneId scene) {
    std::optional<ui::scene::Picture> picture = ui::scene::decode_picture(assets::scene_picture(scene));
    EXPECT_TRUE(picture.has_value());
    if (!picture) return {255, 255, 255};
    ui::scene::shade(*picture, ui::scene::kShadeAlpha);
    const double centre = picture->width / 2.0;
    const double radius = 0.32 * picture->width;
    Rgb best{0, 0, 0};
    for (int y = 0; y < picture->height; ++y) {
        for (int x = 0; x < picture->width; ++x) {
            if (std::hypot(x + 0.5 - centre, y + 0.5 - centre) > radius) continue;
            const std::uint8_t* p = &picture->rgba[(static_cast<std::size_t>(y) * picture->width + x) * 4];
            const Rgb c{static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
            if (luminance(c) > luminance(best)) best = c;
        }
    }
    return best;
}

// The brightest thing the animation or the tap pulse can draw over `pixel`: the accents at the
// alpha of the orbiting dots (200), the camp fire's sparks (200) over its glow (40).
Rgb brightest_drawn_over(pomodoro::SceneId scene, Rgb pixel) {
    std::array<Rgb, 4> candidates{pixel, over(hex(palette::kAccent), 200, pixel), over(hex(palette::kTeal), 200, pixel),
                                  pixel};
    if (scene == pomodoro::SceneId::Fire) candidates[3] = over(hex(0xFFAA3C), 200, over(hex(0xFF8C26), 40, pixel));
    return *std::max_element(candidates.begin(), candidates.end(),
                             [](Rgb a, Rgb b) { return luminance(a) < luminance(b); });
}

TEST(SceneContrast, TheTextsInsideTheRingReadAtFourAndAHalfToOneOnEveryScene) {
    for (const pomodoro::SceneId scene : pomodoro::kAllScenes) {
        SCOPED_TRACE(pomodoro::display_name(scene));
        const Rgb picture = brightest_under_face(scene);
        const Rgb behind = brightest_drawn_over(scene, picture);
        const Rgb face = over(hex(palette::kBackground), ui::scene::kFaceAlpha, behind);
        const double phase = contrast(hex(palette::kSecondary), face);  // the phase and the round
        const double time = contrast(hex(palette::kText), face);
        std::printf("%-11s brightest %3.0f %3.0f %3.0f, with shapes %3.0f %3.0f %3.0f; phase and round %.2f:1 "
                    "(%.2f:1 without the face), time %.2f:1 (%.2f:1)\n",
                    pomodoro::display_name(scene), picture.r, picture.g, picture.b, behind.r, behind.g, behind.b, phase,
                    contrast(hex(palette::kSecondary), behind), time, contrast(hex(palette::kText), behind));
        EXPECT_GE(phase, 4.5);
        EXPECT_GE(time, 4.5);
    }
}

}  // namespace
