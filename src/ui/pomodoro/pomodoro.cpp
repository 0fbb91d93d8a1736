/*
 * Ties the tab together: picks the layout by orientation, shows the settings window over it, and
 * answers the top bar's and the keyboard's requests. The activity and its durations are copied
 * before the layout runs, because the switcher inside it can change the activity.
 */
#include "ui/pomodoro/pomodoro.h"

#include <fmt/format.h>

#include "i18n/text.h"
#include "record/cycle_actions.h"
#include "record/record.h"
#include "ui/pomodoro/layout.h"
#include "ui/pomodoro/settings_window.h"

namespace ui {

void show_pomodoro_tab(record::VesperlyApp& app, kit::Ui& ui) {
    // The settings window reads the durations as they stood when this frame's content began.
    const pomodoro::Activity activity = app.pomodoro.activity;
    const std::size_t i = pomodoro::index(activity);
    // An activity without an entry in the configs gets default durations instead of a read past
    // the end.
    const pomodoro::PomodoroConfig config = i < app.pomodoro_configs.size() ? app.pomodoro_configs[i]
                                                                            : pomodoro::PomodoroConfig{};
    if (ui.landscape()) {
        show_pomodoro_landscape(app, ui);
    } else {
        show_pomodoro(app, ui);
    }
    if (app.open_dialog == record::kSettingsDialog) {
        // The dialog gets a pointer to this flag, which is read only after the window's scope has
        // ended.
        bool open = true;
        {
            auto window = ui.dialog("Pomodoro settings", _("Pomodoro settings"), &open);
            show_pomodoro_settings(app, ui, activity, config);
        }
        if (!open) app.open_dialog = record::kNoDialog;
    }
}

std::string pomodoro_status(const record::VesperlyApp& app) {
    return fmt::format("\u00B7 {} \u00B7", pomodoro::display_name(app.pomodoro.phase));
}

void apply_pomodoro_key(record::VesperlyApp& app, kit::Ui& ui, host::Key key) {
    if (key == host::Key::Space) record::act(app, {record::CycleAction::Kind::StartPause}, ui.platform().wall_time());
}

}  // namespace ui
