/*
 * Stacks the activity's name, the switcher, the controls and the scene out of widgets defined
 * elsewhere, and holds no state of its own. Both layouts read the record as they draw and run the
 * switcher before the scene, so an activity picked there already shows in the scene of the same
 * frame. Keep that order when moving pieces. Portrait leaves its buttons to scene_with_ring.
 */
#include "ui/pomodoro/layout.h"

#include <algorithm>

#include <fmt/format.h>

#include "pomodoro/engine.h"
#include "record/record.h"
#include "ui/pomodoro/controls.h"
#include "ui/pomodoro/mode_strip.h"
#include "ui/pomodoro/scene.h"

namespace ui {

namespace {
constexpr float kColumnGap = 18.0f;
constexpr float kSceneInset = 6.0f;
constexpr float kPairGap = 12.0f;
}  // namespace

// 26% of the width within limits: 1400 gives 364, anything under about 1231 stays at 320, anything
// over about 1654 at 430.
float landscape_column_width(float width) { return std::clamp(0.26f * width, 320.0f, 430.0f); }

void show_pomodoro(record::VesperlyApp& app, kit::Ui& ui) {
    auto column = ui.column(kit::Align::Center);
    ui.space(2.0f);
    ui.label(pomodoro::display_name(app.pomodoro.activity), {20.0f, kit::rgb(kit::palette::kText)});
    ui.space(6.0f);
    mode_strip(app, ui);
    ui.space(8.0f);
    scene_with_ring(app, ui, true);
}

void show_pomodoro_landscape(record::VesperlyApp& app, kit::Ui& ui) {
    const ImRect all = ui.allocate(ui.available());
    // Left edge of the scene; the column's right edge is derived from it, so both regions move
    // together.
    const float split = all.Min.x + landscape_column_width(all.GetWidth()) + kColumnGap;

    {
        // The column ends a gap short of the picture.
        auto left = ui.region("##pomodoro_left", ImRect(all.Min.x, all.Min.y, split - kColumnGap, all.Max.y));
        ui.label(pomodoro::display_name(app.pomodoro.activity), {22.0f, kit::rgb(kit::palette::kText)});
        ui.space(14.0f);
        mode_strip(app, ui);
        ui.space(18.0f);
        main_button(app, ui, ImVec2(ui.available().x, 52.0f), 17.0f);
        ui.space(10.0f);
        {
            auto row = ui.row({kit::kInteractiveHeight, kPairGap});
            // The gap comes off before halving, so the pair fills the column: 320 points give two
            // buttons of 154.
            const ImVec2 half((ui.available().x - kPairGap) * 0.5f, kit::kInteractiveHeight);
            skip_button(app, ui, half);
            reset_button(app, ui, half);
        }
        ui.space(18.0f);
        ui.label(fmt::format("Phase \u00B7 {}", pomodoro::display_name(app.pomodoro.phase)),
                 {14.0f, kit::rgb(kit::palette::kSecondary)});
        ui.label(pomodoro::round_text(app.pomodoro, app.pomodoro_configs), {13.0f, kit::rgb(kit::palette::kSecondary)});
    }

    auto right = ui.region("##pomodoro_scene",
                           ImRect(split, all.Min.y + kSceneInset, all.Max.x, all.Max.y - kSceneInset));
    scene_with_ring(app, ui, false);
}

}  // namespace ui
