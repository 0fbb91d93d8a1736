/*
 * Computes each scene's moving shapes from a time and a rectangle, then draws them. animate picks
 * the scene's function, which fills an Animation by value, and paint sends that to the draw list.
 * No state is kept between frames, so the same time gives the same picture; that is what lets
 * frame_time snap the clock to a scene's rate and next_frame_time say when a redraw is worth
 * making. The two must agree on where one picture ends and the next begins.
 */
#include "ui/pomodoro/scene_animation.h"

#include <cmath>
#include <numbers>

namespace ui::scene {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr std::uint32_t kGlowOrange = 0xFF8C26;
constexpr std::uint32_t kSparkOrange = 0xFFAA3C;

// Breathing rings and orbiting dots.
void visualizer(Animation& a, const ImRect& r, float t, std::uint32_t accent) {
    const ImVec2 c = r.GetCenter();
    const float w = r.GetWidth();
    // Swings between 0.6 and 1.0 about every 3.9 seconds and dims all three rings together.
    const float k = 0.6f + 0.4f * (0.5f + 0.5f * std::sin(1.6f * t));
    for (int i = 0; i < 3; ++i) {
        // The rings run a third of a cycle apart: at t = 1 their phases are 0.35, 0.68 and 0.02.
        // Each fades to nothing as it reaches full size, which hides its jump back to the centre.
        const float f = frac(0.35f * t + static_cast<float>(i) / 3.0f);
        a.add({c, f * w * 0.46f, 2.0f, kit::with_alpha(accent, (1.0f - f) * 110.0f * k)});
    }
    for (int i = 0; i < 6; ++i) {
        const float fi = static_cast<float>(i);
        const float angle = 0.9f * t + fi * kPi / 3.0f;
        // The distance from the centre wavers between 16% and 21% of the width, with a different
        // phase for each dot.
        const float rho = (std::fabs(std::sin(1.3f * t + fi)) * 0.05f + 0.16f) * w;
        a.add({ImVec2(c.x + rho * std::cos(angle), c.y + rho * std::sin(angle)), 2.5f, 0.0f,
               kit::with_alpha(accent, 200.0f)});
    }
}

// Ripples spreading from the centre.
void zen(Animation& a, const ImRect& r, float t, std::uint32_t accent) {
    const ImVec2 c = r.GetCenter();
    const float w = r.GetWidth();
    for (int i = 0; i < 3; ++i) {
        const float f = frac(0.12f * t + static_cast<float>(i) / 3.0f);
        a.add({c, f * w * 0.5f, 1.5f, kit::with_alpha(accent, (1.0f - f) * 80.0f)});
    }
}

// Motes rising from the bottom edge.
void growth(Animation& a, const ImRect& r, float t, std::uint32_t accent) {
    const ImVec2 c = r.GetCenter();
    const float w = r.GetWidth();
    const float h = r.GetHeight();
    for (int j = 0; j < 8; ++j) {
        const float fj = static_cast<float>(j);
        // An eighth of a cycle between neighbours spreads the motes evenly over the height; one
        // climb takes about 5.6 seconds.
        const float f = frac(0.125f * fj + 0.18f * t);
        a.add({ImVec2(c.x + std::sin(1.7f * fj + t) * w * 0.18f, r.Max.y - f * h), 1.8f, 0.0f,
               kit::with_alpha(accent, (1.0f - f) * 160.0f)});
    }
}

// A flickering glow at the bottom centre and sparks flying up from it.
void fire(Animation& a, const ImRect& r, float t) {
    const ImVec2 c = r.GetCenter();
    const float w = r.GetWidth();
    const float h = r.GetHeight();
    const float bottom = r.Max.y;
    // Two sines of unrelated speeds make the flicker look irregular; the result stays within 0.5
    // to 1.0.
    const float s = 0.75f + 0.25f * std::sin(9.0f * t) * std::sin(5.3f * t);
    const float half_w = 0.25f * w * s;
    const float half_h = 0.25f * h;
    // The rectangle is centred on the bottom edge, so its lower half lies outside the scene and
    // show_scene's clip rectangle cuts it off.
    a.glow = Glow{ImRect(c.x - half_w, bottom - half_h, c.x + half_w, bottom + half_h), 20.0f,
                  kit::with_alpha(kGlowOrange, 40.0f)};
    for (int j = 0; j < 10; ++j) {
        const float fj = static_cast<float>(j);
        const float f = frac(fj / 10.0f + 0.7f * t);
        // Shrinks as the spark climbs, narrowing its sway and fading it together.
        const float g = 1.0f - f;
        a.add({ImVec2(c.x + std::sin(2.3f * fj + 2.0f * t) * w * 0.12f * g, bottom - 0.85f * f * h), 2.0f, 0.0f,
               kit::with_alpha(kSparkOrange, g * 200.0f)});
    }
}

}  // namespace

// Keeps the sign of x: 1.25 gives 0.25, but -1.25 gives -0.25, so phases stay in 0..1 only for
// times that aren't negative.
float frac(float x) { return x - std::trunc(x); }

int frames_per_second(pomodoro::SceneId scene) {
    switch (scene) {
        case pomodoro::SceneId::Visualizer:
        case pomodoro::SceneId::Zen: return 20;
        case pomodoro::SceneId::Growth:
        case pomodoro::SceneId::Fire: return 30;
    }
    return 30;
}

float frame_time(pomodoro::SceneId scene, double t) {
    const int rate = frames_per_second(scene);
    if (rate == 0) return static_cast<float>(t);
    // Rounded as a double before narrowing: at 20 frames a second, t = 1.03 is 20.6 frames, rounds
    // to 21 and gives 1.05.
    return static_cast<float>(std::round(t * rate) / rate);
}

std::optional<double> next_frame_time(pomodoro::SceneId scene, double t) {
    const int rate = frames_per_second(scene);
    if (rate == 0) return std::nullopt;
    // The picture changes where t × rate passes the next half.
    return (std::floor(t * rate + 0.5) + 0.5) / rate;
}

// Animation holds at most 12 circles and add drops the rest without notice; a scene that needs
// more has to enlarge that array.
Animation animate(pomodoro::SceneId scene, const ImRect& r, float t, std::uint32_t accent) {
    Animation a;
    switch (scene) {
        case pomodoro::SceneId::Visualizer: visualizer(a, r, t, accent); break;
        case pomodoro::SceneId::Zen: zen(a, r, t, accent); break;
        case pomodoro::SceneId::Growth: growth(a, r, t, accent); break;
        case pomodoro::SceneId::Fire: fire(a, r, t); break;
    }
    return a;
}

void paint(ImDrawList& painter, const Animation& animation) {
    if (animation.glow) {
        painter.AddRectFilled(animation.glow->rect.Min, animation.glow->rect.Max, animation.glow->color,
                              animation.glow->radius);
    }
    for (const Circle& circle : animation.shapes()) {
        if (circle.thickness > 0.0f) {
            painter.AddCircle(circle.centre, circle.radius, circle.color, 0, circle.thickness);
        } else {
            painter.AddCircleFilled(circle.centre, circle.radius, circle.color);
        }
    }
}

}  // namespace ui::scene
