/*
 * Draws the round "+" and opens a new item's editor through the TabEditor of the tab shown, so the
 * steps of opening stay with each tab's own editor.
 */
#include "ui/chrome/add_button.h"

#include "alarms/bell.h"
#include "record/record.h"
#include "ui/chrome/tabs.h"

namespace ui {

namespace {

constexpr float kAddButtonSize = 44.0f;

}  // namespace

bool add_button_shown(const record::VesperlyApp& app) {
    // The Credits window shows on every tab; the Settings window only on the Pomodoro tab.
    const bool covered = app.open_dialog == record::kCreditsDialog || alarms::any_ringing(app.run.alarm_watch);
    const TabEditor* editor = shown_tab(app.active_tab).editor;
    // The null test comes first because a tab may have no editor to ask.
    return editor != nullptr && !covered && !editor->shown(app);
}

void open_add_dialog(record::VesperlyApp& app) {
    // Checks only that the tab has an editor, not that the button shows; show_add_button tests
    // that before it calls.
    if (const TabEditor* editor = shown_tab(app.active_tab).editor) editor->open_new(app);
}

void show_add_button(record::VesperlyApp& app, kit::Ui& ui) {
    if (!add_button_shown(app)) return;
    kit::ButtonStyle round;
    round.size = ImVec2(kAddButtonSize, kAddButtonSize);
    round.fill = kit::rgb(kit::palette::kAccent);
    round.text_color = kit::rgb(kit::palette::kWhite);
    round.text_size = 24.0f;
    round.padding = ImVec2(0.0f, 0.0f);
    // Half the side, 22, turns the square into a circle.
    round.radius = kAddButtonSize * 0.5f;
    ui.describe_next(kit::named(app.active_tab == record::kAlarmsTab ? "New alarm" : "New timer"));
    if (ui.button("+", round)) open_add_dialog(app);
}

}  // namespace ui
