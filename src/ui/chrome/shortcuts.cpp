#include "ui/chrome/shortcuts.h"

#include <cstdint>

#include "alarms/bell.h"
#include "record/cycle_actions.h"
#include "record/record.h"
#include "stopwatch/stopwatch.h"
#include "ui/chrome/add_button.h"

namespace ui {

namespace {

// Closes the dialog on top, as its close button does: the Credits window (on every tab), else
// the Settings or History window on the Pomodoro tab or the editor of the tab shown.
void close_top_dialog(record::VesperlyApp& app) {
    const bool pomodoro_dialog = app.open_dialog == record::kSettingsDialog || app.open_dialog == record::kHistoryDialog;
    if (app.open_dialog == record::kCreditsDialog) {
        app.open_dialog = record::kNoDialog;
    } else if (app.active_tab == record::kPomodoroTab && pomodoro_dialog) {
        app.open_dialog = record::kNoDialog;
    } else if (app.active_tab == record::kTimersTab) {
        app.timer_editor = record::Editor::None;
    } else if (app.active_tab == record::kAlarmsTab) {
        app.alarm_editor = record::Editor::None;
    }
}

bool is_stopwatch_tab(std::uint64_t tab) {
    return tab != record::kPomodoroTab && tab != record::kTimersTab && tab != record::kAlarmsTab;
}

}  // namespace

void apply_shortcuts(record::VesperlyApp& app, kit::Ui& ui) {
    if (ui.typing()) return;
    const bool ringing = alarms::any_ringing(app.alarm_watch);
    for (const host::KeyPress& press : ui.platform().key_presses()) {
        const bool plain = !press.ctrl && !press.alt && !press.shift;
        const bool ctrl = press.ctrl && !press.alt && !press.shift;
        const bool alt = press.alt && !press.ctrl && !press.shift;
        switch (press.key) {
            case host::Key::Space:
                // Space activates the item with the keyboard focus instead, when there is one.
                if (!plain || ringing || ui.activating()) break;
                if (app.active_tab == record::kPomodoroTab) {
                    record::act(app, {record::CycleAction::Kind::StartPause}, ui.platform().wall_time());
                }
                if (is_stopwatch_tab(app.active_tab)) stopwatch::toggle_stopwatch(app.stopwatch);
                break;
            case host::Key::L:
                if (plain && is_stopwatch_tab(app.active_tab) && stopwatch::lap_enabled(app.stopwatch)) {
                    stopwatch::take_lap(app.stopwatch);
                }
                break;
            case host::Key::R:
                if (plain && is_stopwatch_tab(app.active_tab)) stopwatch::reset_stopwatch(app.stopwatch);
                break;
            case host::Key::N:
                if (ctrl && add_button_shown(app)) open_add_dialog(app);
                break;
            case host::Key::Escape:
                if (plain && !ringing) close_top_dialog(app);
                break;
            case host::Key::Digit1: if (alt) app.active_tab = record::kPomodoroTab; break;
            case host::Key::Digit2: if (alt) app.active_tab = record::kTimersTab; break;
            case host::Key::Digit3: if (alt) app.active_tab = record::kAlarmsTab; break;
            case host::Key::Digit4: if (alt) app.active_tab = record::kStopwatchTab; break;
        }
    }
}

}  // namespace ui
