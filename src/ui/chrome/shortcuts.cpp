#include "ui/chrome/shortcuts.h"

#include "alarms/bell.h"
#include "record/record.h"
#include "ui/chrome/add_button.h"
#include "ui/chrome/tabs.h"

namespace ui {

namespace {

bool is_dialog_of(const TabEntry& tab, std::uint8_t dialog) {
    for (const TabDialog& d : tab.dialogs) {
        if (d.dialog == dialog) return true;
    }
    return false;
}

// Closes the dialog on top, as its close button does: the Credits window (on every tab), else
// a dialog of the tab shown (the Pomodoro tab's Settings or History window) or its editor.
void close_top_dialog(record::VesperlyApp& app) {
    const TabEntry& tab = shown_tab(app.active_tab);
    if (app.open_dialog == record::kCreditsDialog || is_dialog_of(tab, app.open_dialog)) {
        app.open_dialog = record::kNoDialog;
    } else if (tab.editor != nullptr) {
        tab.editor->close(app);
    }
}

void apply_tab_key(record::VesperlyApp& app, kit::Ui& ui, host::Key key) {
    const TabEntry& tab = shown_tab(app.active_tab);
    if (tab.plain_key != nullptr) tab.plain_key(app, ui, key);
}

void show_tab_of(record::VesperlyApp& app, host::Key key) {
    for (const TabEntry& tab : tabs()) {
        if (tab.key == key) app.active_tab = tab.value;
    }
}

}  // namespace

void apply_shortcuts(record::VesperlyApp& app, kit::Ui& ui) {
    // A text field takes the plain keys; those with Ctrl or Alt, and Escape, act from it too.
    const bool typing = ui.typing();
    const bool ringing = alarms::any_ringing(app.run.alarm_watch);
    for (const host::KeyPress& press : ui.platform().key_presses()) {
        const bool plain = !press.ctrl && !press.alt && !press.shift;
        const bool ctrl = press.ctrl && !press.alt && !press.shift;
        const bool alt = press.alt && !press.ctrl && !press.shift;
        switch (press.key) {
            case host::Key::Space:
                // Space activates the item with the keyboard focus instead, when there is one.
                if (plain && !typing && !ringing && !ui.activating()) apply_tab_key(app, ui, press.key);
                break;
            case host::Key::L:
            case host::Key::R:
                if (plain && !typing) apply_tab_key(app, ui, press.key);
                break;
            case host::Key::N:
                if (ctrl && add_button_shown(app)) open_add_dialog(app);
                break;
            case host::Key::Escape:
                if (plain && !ringing) close_top_dialog(app);
                break;
            case host::Key::Digit1:
            case host::Key::Digit2:
            case host::Key::Digit3:
            case host::Key::Digit4:
                if (alt) show_tab_of(app, press.key);
                break;
        }
    }
}

}  // namespace ui
