/*
 * Runs the History dialog for one frame: it refreshes the record's summary, draws it through
 * show_history, then carries the picked day, an export request and a close back into the app
 * state.
 */
#include "ui/chrome/history_window.h"

#include "history/history.h"
#include "i18n/text.h"
#include "record/focus_history.h"
#include "record/record.h"
#include "ui/chrome/history_view.h"

namespace ui {

namespace {

bool shown(const record::VesperlyApp& app) {
    return app.open_dialog == record::kHistoryDialog && app.active_tab == record::kPomodoroTab;
}

}  // namespace

void show_history_window(record::VesperlyApp& app, kit::Ui& ui) {
    if (!shown(app)) {
        record::history_window_hidden(app);
        return;
    }
    const clocks::WallTime now = ui.platform().wall_time();
    record::keep_history_window_current(app, now);
    record::HistoryWindow& w = app.history_window;
    // The view is a local copy, so the day picked with the keys lasts only because it is written
    // back after drawing.
    HistoryView view{w.picked_day};
    bool open = true;
    HistoryActions actions;
    {
        auto window = ui.dialog("History", _("History"), &open);
        actions = show_history(ui, w.summary, w.exported, view);
    }
    w.picked_day = view.picked_day;
    if (actions.export_csv && app.services.history) app.services.history->export_csv(now);
    if (!open) app.open_dialog = record::kNoDialog;
}

}  // namespace ui
