#include "ui/pomodoro/controls.h"

#include <algorithm>

#include "i18n/text.h"
#include "record/cycle_actions.h"
#include "record/record.h"
#include "ui/widgets/button_row.h"

namespace ui {

namespace {
constexpr float kRowHeight = 46.0f;
constexpr float kGap = 10.0f;
constexpr float kMainTextSize = 16.0f;
constexpr float kSideTextSize = kit::kBodySize;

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
    if (ui.button("start_pause", running ? _("Pause") : _("Start"), style)) {
        act(app, ui, record::CycleAction::Kind::StartPause);
    }
}

void skip_button(record::VesperlyApp& app, kit::Ui& ui, ImVec2 size, float text_size) {
    kit::ButtonStyle style;
    style.size = size;
    style.text_size = text_size;
    if (ui.button("Skip", _("Skip"), style)) act(app, ui, record::CycleAction::Kind::Skip);
}

void reset_button(record::VesperlyApp& app, kit::Ui& ui, ImVec2 size, float text_size) {
    kit::ButtonStyle style;
    style.size = size;
    style.text_size = text_size;
    if (ui.button("Reset", _("Reset"), style)) act(app, ui, record::CycleAction::Kind::Reset);
}

void controls_row(record::VesperlyApp& app, kit::Ui& ui) {
    auto row = ui.row({kRowHeight, 0.0f});
    const float w = ui.available().x - 2.0f * kGap;
    // A half for the main button and a quarter each for Skip and Reset; where their captions do not
    // fit a quarter (longer words in the user's language), they take what they need from the main
    // button as long as its own caption still fits.
    auto widest = [&](std::string_view a, std::string_view b, float size, float padding) {
        return std::max(widgets::caption_width(ui, a, size, padding), widgets::caption_width(ui, b, size, padding));
    };
    float side = 0.25f * w;
    if (widest(_("Skip"), _("Reset"), kSideTextSize, kit::kCaptionInset) > side) {
        const float main_needs = widest(_("Start"), _("Pause"), kMainTextSize, kit::kButtonPadding.x);
        side = std::max(side, std::min(widest(_("Skip"), _("Reset"), kSideTextSize, kit::kButtonPadding.x),
                                       0.5f * (w - main_needs)));
    }
    const float main = w - 2.0f * side;
    // Where a caption still needs a smaller text, the three share one size.
    const float main_text = widgets::row_caption_size(ui, {{{_("Start"), _("Pause")}, main}}, kMainTextSize);
    const float side_text = widgets::row_caption_size(ui, {{{_("Skip"), _("Reset")}, side}}, kSideTextSize);
    const bool smaller = main_text < kMainTextSize || side_text < kSideTextSize;
    const float shared = std::min(main_text, side_text);
    main_button(app, ui, ImVec2(main, kRowHeight), smaller ? shared : kMainTextSize);
    ui.space(kGap);
    skip_button(app, ui, ImVec2(side, kRowHeight), smaller ? shared : kSideTextSize);
    ui.space(kGap);
    reset_button(app, ui, ImVec2(side, kRowHeight), smaller ? shared : kSideTextSize);
}

}  // namespace ui
