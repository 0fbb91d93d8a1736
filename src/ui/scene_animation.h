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

// The procedural animation of a scene over the rectangle `r` at time t (seconds). `accent` is the
// phase's accent colour (0xRRGGBB); the fire ignores it and stays orange.
Animation animate(pomodoro::SceneId scene, const ImRect& r, float t, std::uint32_t accent);

void paint(ImDrawList& painter, const Animation& animation);

}  // namespace ui::scene
