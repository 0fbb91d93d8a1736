#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include <imgui.h>
#include <imgui_internal.h>

#include "pomodoro/records.h"
#include "ui/kit/color.h"

namespace ui::scene {

// A circle of the animation: an outline `thickness` wide, or filled when thickness is 0.
struct Circle {
    ImVec2 centre{0.0f, 0.0f};
    float radius = 0.0f;
    float thickness = 0.0f;
    kit::Color color = 0;
};

// A filled rounded rectangle (the camp fire's glow).
struct Glow {
    ImRect rect;
    float radius = 0.0f;
    kit::Color color = 0;
};

// The shapes of one animation frame, drawn glow first, then the circles in order.
struct Animation {
    std::optional<Glow> glow;
    std::array<Circle, 12> circles{};
    std::size_t count = 0;

    std::span<const Circle> shapes() const { return {circles.data(), count}; }
    void add(const Circle& c) {
        if (count < circles.size()) circles[count++] = c;
    }
};

// x - trunc(x).
float frac(float x);

// How many frames a second a scene's animation takes: as many as its motion needs to look smooth,
// and no more, since each one is drawn (under Mesa's software renderer a frame of the breathing
// rings draws again about 90 000 pixels). In the window's default size the breathing rings and
// orbiting dots (up to about 75 points a second) and the ripples move less than 4 points in a
// twentieth of a second, and the rising motes (about 95) in a thirtieth. The camp fire's sparks,
// small and quick (about 300 points a second), and its glow, which flickers at a few hertz, take
// 30 pictures a second too, as a film would show them (0 would be every frame at the display's
// rate).
int frames_per_second(pomodoro::SceneId scene);

// The time whose picture the animation shows at t seconds: the frame time of its rate nearest to
// t (a frame's picture holds from half a frame before its time to half a frame after), or t itself
// for an animation at the display's rate.
float frame_time(pomodoro::SceneId scene, double t);

// When, after t, the animation next takes another picture; nothing for one at the display's rate.
std::optional<double> next_frame_time(pomodoro::SceneId scene, double t);

// The procedural animation of a scene over the rectangle `r` at time t (seconds). `accent` is the
// phase's accent colour (0xRRGGBB); the fire ignores it and stays orange.
Animation animate(pomodoro::SceneId scene, const ImRect& r, float t, std::uint32_t accent);

void paint(ImDrawList& painter, const Animation& animation);

}  // namespace ui::scene
