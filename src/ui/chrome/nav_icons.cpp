/*
 * Paints the four tab icons with filled shapes and lines of ImGui's draw list. Positions and radii
 * are fractions of the size s around (cx, cy), so an icon scales as a whole, while stroke width
 * and corner rounding stay fixed.
 */
#include "ui/chrome/nav_icons.h"

namespace ui::nav {

namespace {
constexpr float kLine = 1.6f;
constexpr int kSegments = 48;
}  // namespace

void icon_pomodoro(ImDrawList& p, kit::Color color, float cx, float cy, float s) {
    p.AddCircleFilled(ImVec2(cx, cy + 0.05f * s), 0.32f * s, color, kSegments);
    // The base lies inside the disc, so the two shapes join: at s = 30 the disc's top is 8.1 above
    // cy, the base 6.6 and the tip 10.2.
    p.AddTriangleFilled(ImVec2(cx - 0.16f * s, cy - 0.22f * s), ImVec2(cx, cy - 0.34f * s),
                        ImVec2(cx + 0.16f * s, cy - 0.22f * s), color);
}

void icon_timer(ImDrawList& p, kit::Color color, float cx, float cy, float s) {
    const float r = 0.4f * s;
    p.AddCircle(ImVec2(cx, cy), r, color, kSegments, kLine);
    p.AddLine(ImVec2(cx, cy), ImVec2(cx, cy - 0.62f * r), color, kLine);
    p.AddLine(ImVec2(cx, cy), ImVec2(cx + 0.48f * r, cy), color, kLine);
}

void icon_alarm(ImDrawList& p, kit::Color color, float cx, float cy, float s) {
    // The fill call needs a convex outline; the points run clockwise on screen from the top.
    const ImVec2 bell[] = {
        ImVec2(cx, cy - 0.34f * s),          ImVec2(cx + 0.20f * s, cy - 0.19f * s),
        ImVec2(cx + 0.24f * s, cy + 0.14f * s), ImVec2(cx - 0.24f * s, cy + 0.14f * s),
        ImVec2(cx - 0.20f * s, cy - 0.19f * s),
    };
    p.AddConvexPolyFilled(bell, 5, color);
    const float w = 0.58f * s;
    const float h = 0.07f * s;
    p.AddRectFilled(ImVec2(cx - w * 0.5f, cy + 0.17f * s - h * 0.5f), ImVec2(cx + w * 0.5f, cy + 0.17f * s + h * 0.5f),
                    color, 2.0f);
    p.AddCircleFilled(ImVec2(cx, cy + 0.28f * s), 0.06f * s, color, kSegments);
    p.AddCircleFilled(ImVec2(cx, cy - 0.37f * s), 0.05f * s, color, kSegments);
}

void icon_stopwatch(ImDrawList& p, kit::Color color, float cx, float cy, float s) {
    const float r = 0.36f * s;
    p.AddCircle(ImVec2(cx, cy + 0.03f * s), r, color, kSegments, kLine);
    const float w = 0.22f * s;
    const float h = 0.07f * s;
    // The ring's top is 0.33 s above cy and this centre 0.324 s, so the bar sits across the ring's
    // edge.
    const float crown = cy - 0.9f * r;
    p.AddRectFilled(ImVec2(cx - w * 0.5f, crown - h * 0.5f), ImVec2(cx + w * 0.5f, crown + h * 0.5f), color, 1.0f);
    p.AddLine(ImVec2(cx, cy + 0.03f * s), ImVec2(cx, cy - 0.10f * s), color, kLine);
}

}  // namespace ui::nav
