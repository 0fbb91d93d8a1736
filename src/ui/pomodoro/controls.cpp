#include "ui/pomodoro/controls.h"

#include "record/cycle_actions.h"
#include "record/record.h"

namespace ui {

namespace {
constexpr float kRowHeight = 46.0f;
constexpr float kGap = 10.0f;

void act(record::VesperlyApp& app, kit::Ui& ui, record::CycleAction::Kind kind) {
    record::act(app, {kind}, ui.platform().wall_time());
}
}  // namespace

void main_button(record::VesperlyApp& app, kit::Ui& ui, ImVec2 size, float text_size) {
    kit::ButtonStyle style;
    style.size = size;
    style.text_size = text_size;
    style.fill = kit::rgb(kit::palette::kAccent);
    style.text_color = kit::rgb(kit::palette::kWhite);
    const bool running = app.pomodoro.state == pomodoro::PomodoroState::Running;
    // One identity for both captions, so the keyboard focus stays on the button as it flips.
    if (ui.button(running ? "Pause###start_pause" : "Start###start_pause", style)) {
        act(app, ui, record::CycleAction::Kind::StartPause);
    }
}

void skip_button(record::VesperlyApp& app, kit::Ui& ui, ImVec2 size) {
    kit::ButtonStyle style;
    style.size = size;
    if (ui.button("Skip", style)) act(app, ui, record::CycleAction::Kind::Skip);
}

void reset_button(record::VesperlyApp& app, kit::Ui& ui, ImVec2 size) {
    kit::ButtonStyle style;
    style.size = size;
    if (ui.button("Reset", style)) act(app, ui, record::CycleAction::Kind::Reset);
}

void controls_row(record::VesperlyApp& app, kit::Ui& ui) {
    auto row = ui.row({kRowHeight, 0.0f});
    const float w = ui.available().x - 2.0f * kGap;
    main_button(app, ui, ImVec2(0.5f * w, kRowHeight), 16.0f);
    ui.space(kGap);
    skip_button(app, ui, ImVec2(0.25f * w, kRowHeight));
    ui.space(kGap);
    reset_button(app, ui, ImVec2(0.25f * w, kRowHeight));
}

}  // namespace ui
