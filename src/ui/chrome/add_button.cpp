#include "ui/chrome/add_button.h"

#include "alarms/bell.h"
#include "record/record.h"
#include "ui/alarms/alarm_editor.h"
#include "ui/timers/timer_editor.h"

namespace ui {

namespace {

constexpr float kAddButtonSize = 44.0f;

}  // namespace

bool add_button_shown(const record::VesperlyApp& app) {
    // The Credits window shows on every tab; the Settings window only on the Pomodoro tab.
    const bool covered = app.open_dialog == record::kCreditsDialog || alarms::any_ringing(app.alarm_watch);
    switch (app.active_tab) {
        case record::kTimersTab: return !covered && app.timer_editor == record::Editor::None;
        case record::kAlarmsTab: return !covered && app.alarm_editor == record::Editor::None;
        default: return false;
    }
}

void open_add_dialog(record::VesperlyApp& app) {
    if (app.active_tab == record::kTimersTab) {
        open_new_timer(app);
    } else if (app.active_tab == record::kAlarmsTab) {
        open_new_alarm(app);
    }
}

void show_add_button(record::VesperlyApp& app, kit::Ui& ui) {
    if (!add_button_shown(app)) return;
    kit::ButtonStyle round;
    round.size = ImVec2(kAddButtonSize, kAddButtonSize);
    round.fill = kit::rgb(kit::palette::kAccent);
    round.text_color = kit::rgb(kit::palette::kWhite);
    round.text_size = 24.0f;
    round.padding = ImVec2(0.0f, 0.0f);
    round.radius = kAddButtonSize * 0.5f;
    if (ui.button("+", round)) open_add_dialog(app);
}

}  // namespace ui
