/*
 * Draws the floating add button and decides when it may appear and which editor it opens. Opening
 * only sets open_dialog, which in turn hides the button.
 */
#include "ui/add_button.h"

#include "alarms/bell.h"
#include "record/record.h"

namespace ui {

namespace {

constexpr float kAddButtonSize = 64.0f;

}  // namespace

bool add_button_shown(const record::VesperlyApp& app) {
    // The ringing window counts as an open dialog.
    const bool ringing = !alarms::ringing(app.alarm_watch).empty();
    return app.open_dialog == record::kNoDialog && !ringing &&
           (app.active_tab == record::kTimersTab || app.active_tab == record::kAlarmsTab);
}

void open_add_dialog(record::VesperlyApp& app) {
    // Any tab but Timers gets the alarm editor, so callers check add_button_shown first.
    app.open_dialog = app.active_tab == record::kTimersTab ? record::kNewTimerDialog : record::kNewAlarmDialog;
}

void show_add_button(record::VesperlyApp& app, kit::Ui& ui) {
    if (!add_button_shown(app)) return;
    const ImVec2 screen = ui.screen_size();
    // The top left corner: on a 1280 by 720 screen it is at (1196, 520).
    auto area =
        ui.foreground_area("##add", ImVec2(screen.x - 20.0f - kAddButtonSize, screen.y - 136.0f - kAddButtonSize));
    kit::ButtonStyle round;
    round.size = ImVec2(kAddButtonSize, kAddButtonSize);
    round.fill = kit::rgb(kit::palette::kAccent);
    round.text_color = kit::rgb(kit::palette::kWhite);
    round.text_size = 32.0f;
    // Half the side turns the square into a circle.
    round.radius = kAddButtonSize * 0.5f;
    if (ui.button("+", round)) open_add_dialog(app);
}

}  // namespace ui
