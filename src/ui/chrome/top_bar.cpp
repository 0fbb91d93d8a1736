#include "ui/chrome/top_bar.h"

#include <fmt/format.h>

#include "record/record.h"
#include "ui/chrome/add_button.h"
#include "ui/chrome/bars.h"

namespace ui {

namespace {
const std::string& title(const labels::Labels& labels, std::uint64_t tab) {
    switch (tab) {
        case record::kPomodoroTab: return labels.pomodoro;
        case record::kTimersTab: return labels.timers;
        case record::kAlarmsTab: return labels.alarms;
        default: return labels.stopwatch;
    }
}
}  // namespace

void show_top_bar(record::VesperlyApp& app, kit::Ui& ui, const labels::Labels& labels) {
    const ImVec2 screen = ui.screen_size();
    kit::FrameStyle frame;
    frame.fill = kit::rgb(kit::palette::kBackground);
    frame.inner_margin = {16.0f, 16.0f, 10.0f, 10.0f};
    auto panel = ui.panel("##top_bar", ImRect(0.0f, 0.0f, screen.x, kTopBarHeight), frame);
    // The bar's controls belong to the tab shown: after a switch of tabs the keyboard focus is on
    // none of them, so that Space does not press what the previous tab had focused.
    auto tab = ui.push_id(static_cast<int>(app.active_tab & 0xFFFF));
    auto row = ui.row();
    ui.label(title(labels, app.active_tab), {20.0f, kit::rgb(kit::palette::kText)});

    auto right = ui.right_to_left();
    if (ui.landscape() && app.active_tab == record::kPomodoroTab) {
        ui.label(fmt::format("\u00B7 {} \u00B7", pomodoro::display_name(app.pomodoro.phase)),
                 {15.0f, kit::rgb(kit::palette::kSecondary)});
        ui.space(10.0f);
    }
    kit::ButtonStyle link;
    link.min_size = ImVec2(0.0f, 40.0f);
    link.text_size = 13.0f;
    link.text_color = kit::rgb(kit::palette::kSecondary);
    link.frameless = true;
    if (ui.button("Credits", link)) app.open_dialog = record::kCreditsDialog;
    if (app.active_tab == record::kPomodoroTab) {
        if (ui.button("Settings", link)) app.open_dialog = record::kSettingsDialog;
        if (ui.button("History", link)) app.open_dialog = record::kHistoryDialog;
    }
    ui.space(6.0f);
    show_add_button(app, ui);
}

}  // namespace ui
