#include "ui/pomodoro/scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "assets/assets.h"
#include "audio/audio.h"
#include "pomodoro/engine.h"
#include "record/record.h"
#include "timers/text.h"
#include "ui/pomodoro/controls.h"
#include "ui/pomodoro/scene_animation.h"
#include "ui/pomodoro/scene_texture.h"

namespace ui {

namespace scene {

namespace {
constexpr float kRadius = 18.0f;
constexpr float kMinHeight = 40.0f;
constexpr float kRingWidth = 8.0f;
constexpr float kPulseSeconds = 0.9f;

// The picture in r with rounded corners. Its middle, which hides everything below it, is drawn
// without blending where the platform allows (a software renderer then skips reading what is
// below); only the rims, whose antialiased edges blend, are drawn as the rounded shape, clipped to
// them. The pixels are those of the rounded picture drawn whole. The rims' clip rectangles must
// meet on whole pixels for that, so where the scene's edges are not whole pixels the picture is
// drawn whole.
void draw_picture(ImDrawList& painter, ImTextureID texture, const ImRect& r, const Crop& crop,
                  ImDrawCallback opaque) {
    const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
    const auto whole = [](float pixels) { return pixels == std::floor(pixels); };
    // Rims at least this many points thick, in whole pixels.
    const float side = std::ceil(2.0f * scale.x) / scale.x;
    const float band = std::ceil(kRadius * scale.y) / scale.y;
    const bool split = opaque != nullptr && whole(r.Min.x * scale.x) && whole(r.Max.x * scale.x) &&
                       whole(r.Min.y * scale.y) && whole(r.Max.y * scale.y) && r.GetWidth() > 4.0f * side &&
                       r.GetHeight() > 4.0f * band;
    if (!split) {
        painter.AddImageRounded(texture, r.Min, r.Max, crop.uv0, crop.uv1, IM_COL32_WHITE, kRadius);
        return;
    }
    const auto uv_at = [&](ImVec2 p) {
        return ImVec2(crop.uv0.x + (p.x - r.Min.x) / r.GetWidth() * (crop.uv1.x - crop.uv0.x),
                      crop.uv0.y + (p.y - r.Min.y) / r.GetHeight() * (crop.uv1.y - crop.uv0.y));
    };
    // Fully covered by the rounded shape: between the side rims, and reaching two points into the
    // top and bottom bands (the corners' arcs are a fraction of a point from the sides there).
    const ImVec2 inner_min(r.Min.x + side, r.Min.y + band - 2.0f);
    const ImVec2 inner_max(r.Max.x - side, r.Max.y - band + 2.0f);
    painter.AddCallback(opaque, nullptr);
    painter.AddImage(texture, inner_min, inner_max, uv_at(inner_min), uv_at(inner_max));
    painter.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    const ImRect rims[] = {
        {r.Min.x, r.Min.y, r.Max.x, r.Min.y + band},                    // top, with its corners
        {r.Min.x, r.Max.y - band, r.Max.x, r.Max.y},                    // bottom, with its corners
        {r.Min.x, r.Min.y + band, r.Min.x + side, r.Max.y - band},      // left
        {r.Max.x - side, r.Min.y + band, r.Max.x, r.Max.y - band},      // right
    };
    for (const ImRect& rim : rims) {
        painter.PushClipRect(rim.Min, rim.Max, true);
        painter.AddImageRounded(texture, r.Min, r.Max, crop.uv0, crop.uv1, IM_COL32_WHITE, kRadius);
        painter.PopClipRect();
    }
}

struct PixelSize {
    int width = 0;
    int height = 0;
};

// The size of r in pixels, where its edges are whole pixels.
std::optional<PixelSize> whole_pixels(const ImRect& r) {
    const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
    const float edges[] = {r.Min.x * scale.x, r.Max.x * scale.x, r.Min.y * scale.y, r.Max.y * scale.y};
    for (const float edge : edges) {
        if (edge != std::floor(edge)) return std::nullopt;
    }
    return PixelSize{static_cast<int>(edges[1] - edges[0]), static_cast<int>(edges[3] - edges[2])};
}

}  // namespace

Crop centre_crop(float w, float h) {
    const float a = w / std::max(h, 1.0f);
    if (a < 1.0f) return {ImVec2((1.0f - a) * 0.5f, 0.0f), ImVec2((1.0f + a) * 0.5f, 1.0f)};
    return {ImVec2(0.0f, (1.0f - 1.0f / a) * 0.5f), ImVec2(1.0f, (1.0f + 1.0f / a) * 0.5f)};
}

float ring_radius(float w, float h) { return std::max(0.32f * std::min(w, h), 34.0f); }

float face_radius(float ring) { return std::max(ring - kRingWidth * 0.5f, 0.0f); }

float time_text_size(float w, float h) { return std::clamp(0.16f * std::min(w, h), 20.0f, 46.0f); }

std::array<ImVec2, kArcPoints> arc_points(ImVec2 centre, float radius, float progress) {
    std::array<ImVec2, kArcPoints> points;
    const float sweep = progress * 2.0f * std::numbers::pi_v<float>;
    const float steps = static_cast<float>(kArcPoints - 1);
    for (std::size_t j = 0; j < kArcPoints; ++j) {
        const float theta = static_cast<float>(j) * sweep / steps - std::numbers::pi_v<float> * 0.5f;
        points[j] = ImVec2(centre.x + radius * std::cos(theta), centre.y + radius * std::sin(theta));
    }
    return points;
}

std::optional<Pulse> tap_pulse(float t, float tap_time, float width) {
    const float d = t - tap_time;
    if (!(d >= 0.0f && d < kPulseSeconds)) return std::nullopt;
    const float p = d / kPulseSeconds;
    return Pulse{p * width * 0.35f, (1.0f - p) * 180.0f};
}

std::uint32_t accent(pomodoro::Phase phase) {
    return phase == pomodoro::Phase::Work ? kit::palette::kAccent : kit::palette::kTeal;
}

void show_scene(record::VesperlyApp& app, kit::Ui& ui, const SceneInput& in) {
    const pomodoro::Pomodoro& p = app.pomodoro;
    const ImVec2 avail = ui.available();
    const ImRect r = ui.allocate(ImVec2(std::max(avail.x, 0.0f), std::max(avail.y, kMinHeight)));
    // A click on the picture plays the activity's sound.
    ui.describe_next(kit::named(pomodoro::display_name(p.scene)));
    const kit::Response response = ui.interact(r, "scene");
    const float w = r.GetWidth();
    const float h = r.GetHeight();
    const ImVec2 c = r.GetCenter();
    const std::uint32_t tint = accent(p.phase);

    ImDrawList& painter = ui.painter();
    painter.PushClipRect(r.Min, r.Max, true);

    // The texture carries the shade already (black at kShadeAlpha over the picture). Where the
    // scene's edges are whole pixels, it is the picture made at the scene's size, drawn texel for
    // pixel; elsewhere the picture itself, filtered.
    const Crop crop = centre_crop(w, h);
    const std::optional<PixelSize> pixels = whole_pixels(r);
    const ImTextureID texture =
        pixels ? scene_texture_at(*ImGui::GetStateStorage(), ui.platform(), p.scene, assets::scene_picture(p.scene),
                                  crop.uv0, crop.uv1, pixels->width, pixels->height)
               : scene_texture(*ImGui::GetStateStorage(), ui.platform(), p.scene, assets::scene_picture(p.scene));
    if (texture != nullptr) {
        draw_picture(painter, texture, r, pixels ? Crop{ImVec2(0.0f, 0.0f), ImVec2(1.0f, 1.0f)} : crop,
                     ui.platform().opaque_drawing());
    } else {
        painter.AddRectFilled(r.Min, r.Max, kit::with_alpha(0x000000, kShadeAlpha), kRadius);
    }

    paint(painter, animate(p.scene, r, in.animation_t, tint));
    // The scene moves: the next frame comes with its next picture, or at the display's next tick.
    if (in.moves) {
        if (const std::optional<double> next = scene::next_frame_time(p.scene, ui.time())) {
            ui.redraw_at(*next);
        } else {
            ui.animate();
        }
    }

    if (const auto pulse = in.pulses ? tap_pulse(in.t, app.pomodoro_tab.scene_tap_time, w) : std::nullopt) {
        painter.AddCircle(c, pulse->radius, kit::with_alpha(tint, pulse->alpha), 0, 3.0f);
        if (!in.moves) ui.animate();  // the pulse grows on in a scene that stands still
    }

    painter.AddRect(ImVec2(r.Min.x + 0.5f, r.Min.y + 0.5f), ImVec2(r.Max.x - 0.5f, r.Max.y - 0.5f),
                    kit::rgb(kit::palette::kBorder), kRadius, 0, 1.0f);

    const float radius = ring_radius(w, h);
    // The texts inside the ring stand on its darker face, whatever the picture holds there.
    painter.AddCircleFilled(c, face_radius(radius), kit::with_alpha(kit::palette::kBackground, kFaceAlpha), 0);

    if (response.clicked) {
        app.pomodoro_tab.scene_tap_time = in.t;
        app.services.audio->play_click(p.activity, app.sound_level());
    }

    painter.AddCircle(c, radius, kit::rgb(kit::palette::kBorder), 0, kRingWidth);
    const auto arc = arc_points(c, radius, in.progress);
    painter.AddPolyline(arc.data(), static_cast<int>(arc.size()), in.ring_color, ImDrawFlags_None, kRingWidth);

    if (in.portrait) {
        ui.text_centred(ImVec2(c.x, c.y - 0.56f * radius), pomodoro::display_name(p.phase),
                        {14.0f, kit::rgb(kit::palette::kSecondary)});
    }
    kit::TextStyle countdown{time_text_size(w, h), kit::rgb(kit::palette::kText)};
    countdown.tabular = true;
    ui.text_centred(c, timers::countdown_text(pomodoro::shown_secs(p, app.focus_style)), countdown);
    ui.text_centred(ImVec2(c.x, c.y + 0.56f * radius), pomodoro::round_text(p, app.pomodoro_configs),
                    {12.0f, kit::rgb(kit::palette::kSecondary)});
    if (ui.accessible()) tell_ring(app, ui, ImRect(c.x - radius, c.y - radius, c.x + radius, c.y + radius), in.progress);

    painter.PopClipRect();
}

// The ring to a screen reader: a progress bar named for the phase, whose text is the time left,
// told once a minute and when the phase ends.
void tell_ring(const record::VesperlyApp& app, kit::Ui& ui, const ImRect& ring, float progress) {
    const pomodoro::Pomodoro& p = app.pomodoro;
    kit::Describe d;
    d.range = a11y::Range{progress, 0.0, 1.0, 0.0};
    d.text = timers::countdown_text(p.remaining_secs);
    d.tick = (p.remaining_secs + 59) / 60;
    d.description = pomodoro::round_text(p, app.pomodoro_configs);
    ui.accessible_item(ring, a11y::Role::ProgressBar, pomodoro::display_name(p.phase), std::move(d));
}

}  // namespace scene

void scene_with_ring(record::VesperlyApp& app, kit::Ui& ui, bool portrait) {
    scene::SceneInput in;
    in.t = static_cast<float>(ui.time());
    const bool still_desktop = app.run.desktop_asks_stillness();
    in.moves = pomodoro::scene_moves(app.scene_animation, app.pomodoro.state, still_desktop);
    in.pulses = !still_desktop;
    // A scene that stops stands at the moment it stopped, and moves on from the clock's time.
    std::optional<double>& still_at = app.pomodoro_tab.scene_still_at;
    if (in.moves) {
        still_at.reset();
    } else if (!still_at) {
        still_at = ui.time();
    }
    in.animation_t = scene::frame_time(app.pomodoro.scene, still_at.value_or(ui.time()));
    in.progress = pomodoro::phase_progress(app.pomodoro, app.pomodoro_configs, app.focus_style);
    in.ring_color = kit::rgb(app.pomodoro.phase == pomodoro::Phase::Work ? kit::palette::kText : kit::palette::kTeal);
    in.portrait = portrait;

    auto up = ui.bottom_up(0.0f);
    ui.space(8.0f);
    controls_row(app, ui);
    ui.space(8.0f);
    scene::show_scene(app, ui, in);
}

}  // namespace ui
