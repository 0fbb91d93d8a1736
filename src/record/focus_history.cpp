/*
 * Moves ended phases from the run's phase tracker into the history, and finished summaries back
 * into the window's state. note_cycle feeds the tracker and keep_phase takes a row out of it. The
 * stale flag links the two halves: keep_phase raises it, and the next frame with the window on
 * screen turns it into a refresh.
 */
#include "record/focus_history.h"

#include <optional>
#include <utility>

#include "history/history.h"
#include "record/record.h"

namespace record {

void keep_phase(VesperlyApp& app, const pomodoro::Pomodoro& before, history::PhaseEnd how, clocks::WallTime now) {
    // The tracker is told of the end even when history is off; only the append depends on the
    // service.
    std::optional<history::PhaseRow> row =
        app.run.phase_tracker.ended(before, app.pomodoro_configs, how, now, app.focus_style);
    if (!row || !app.services.history) return;
    app.services.history->append(std::move(*row));
    app.history_window.stale = true;
}

void note_cycle(VesperlyApp& app, clocks::WallTime now) {
    app.run.phase_tracker.running(app.pomodoro, app.pomodoro_configs, now, app.focus_style);
}

void keep_history_window_current(VesperlyApp& app, clocks::WallTime now) {
    HistoryWindow& w = app.history_window;
    if (!app.services.history) {
        w.summary.state = history::Summary::State::Off;
        w.shown = true;
        return;
    }
    // shown still holds the previous frame's value here, so this runs once per opening and not in
    // each frame.
    if (!w.shown) app.services.history->call_ready(true);
    const std::int64_t today = clocks::local_day(now.local_secs);
    if (!w.shown || w.stale || today != w.day) {
        app.services.history->refresh(now);
        w.day = today;
        w.stale = false;
    }
    w.shown = true;
    app.services.history->take_summary(w.summary);
    app.services.history->take_export(w.exported);
}

// Results that come while the window is hidden wait for it without a wake-up.
// An export's result is shown until the window closes; it opens with the button again.
void history_window_hidden(VesperlyApp& app) {
    HistoryWindow& w = app.history_window;
    if (w.shown && app.services.history) app.services.history->call_ready(false);
    w.shown = false;
    // An export still being written keeps its status, so a reopened window finds it.
    if (w.exported.state != history::ExportStatus::State::Writing) w.exported = {};
}

}  // namespace record
