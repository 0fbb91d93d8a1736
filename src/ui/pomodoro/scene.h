#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <imgui.h>

#include "pomodoro/records.h"
#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The scene area: from the bottom up a gap, the controls row, a gap, then the scene with its
// progress ring over the rest. `portrait` adds the phase name inside the ring. Everything is read
// from the record, so a switch of activity earlier in the frame already shows here.
void scene_with_ring(record::VesperlyApp& app, kit::Ui& ui, bool portrait);

namespace scene {

// What the scene needs from the area around it.
struct SceneInput {
    float t = 0.0f;           // toolkit seconds: the tap pulse, and the time a click marks
    float animation_t = 0.0f;  // the time whose frame the animation shows (see frame_time)
    float progress = 0.0f;  // share of the phase run, 0..1
    kit::Color ring_color = 0;
    bool portrait = true;
    bool moves = true;  // the animation moves; otherwise it stands at animation_t and asks for no frame
    bool pulses = true;  // a click shows the tap pulse (not while the desktop asks for stillness)
};

// The picture, shade, animation, tap pulse, frame, ring and texts over the space left; a click
// marks the tap time and plays the activity's click sound.
void show_scene(record::VesperlyApp& app, kit::Ui& ui, const SceneInput& in);
void tell_ring(const record::VesperlyApp& app, kit::Ui& ui, const ImRect& ring, float progress);

// Texture coordinates of the middle part of a square picture that has the aspect ratio of w × h.
struct Crop {
    ImVec2 uv0;
    ImVec2 uv1;
};
Crop centre_crop(float w, float h);

// Radius of the progress ring in a w × h scene.
float ring_radius(float w, float h);
// Size of the remaining time text in a w × h scene.
float time_text_size(float w, float h);

// The 65 points of the progress arc: from the top, clockwise on screen, over `progress` of a turn.
inline constexpr std::size_t kArcPoints = 65;
std::array<ImVec2, kArcPoints> arc_points(ImVec2 centre, float radius, float progress);

// The growing ring shown for 0.9 s after a click on the scene.
struct Pulse {
    float radius = 0.0f;
    float alpha = 0.0f;
};
std::optional<Pulse> tap_pulse(float t, float tap_time, float width);

// The ring's face: the window's background at this alpha over the picture and its animation,
// inside the ring, so that the texts there (the phase, the time, the round) read at 4.5:1 or
// better over the brightest part of every scene.
inline constexpr std::uint8_t kFaceAlpha = 200;
// The face's radius in a ring of radius `ring`: up to the ring's inner edge.
float face_radius(float ring);

// The accent of the phase: violet for work, teal for the breaks (0xRRGGBB).
std::uint32_t accent(pomodoro::Phase phase);

}  // namespace scene

}  // namespace ui
