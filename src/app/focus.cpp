/*
 * Turns the work phase and two settings into what is asked of the desktop, and stores the answer
 * in app.run.focus. Both let_focus_go and keep_focus pass their wants to desktop.keep_focus and
 * its reply to take_focus_kept, which replaces the stored state.
 */
#include "app/focus.h"

#include "pomodoro/engine.h"
#include "record/record.h"

namespace program {

host::FocusWanted focus_wanted(const record::VesperlyApp& app) {
    const bool works = pomodoro::work_runs(app.pomodoro);
    return {works && app.pause_players, works && app.quiet_notifications, app.quiet_notifications,
            app.restore_banners};
}

void take_focus_kept(record::VesperlyApp& app, const host::FocusWanted& wanted, const host::FocusKept& kept) {
    app.run.focus = {wanted.players_paused, wanted.quiet, kept.quiet_available, kept.settling};
    if (kept.banners_held != app.restore_banners) {
        app.restore_banners = kept.banners_held;
        app.autosave.save_now = true;  // before GNOME's banners go off, and once they are back
    }
}

void let_focus_go(record::VesperlyApp& app, host::Desktop& desktop) {
    host::FocusWanted wanted = focus_wanted(app);
    // A want survives only if it was already held: when a work phase has just started,
    // players_paused is still false, so false is asked for.
    wanted.players_paused = wanted.players_paused && app.run.focus.players_paused;
    wanted.quiet = wanted.quiet && app.run.focus.quiet;
    take_focus_kept(app, wanted, desktop.keep_focus(wanted));
}

void keep_focus(record::VesperlyApp& app, host::Desktop& desktop) {
    const host::FocusWanted wanted = focus_wanted(app);
    take_focus_kept(app, wanted, desktop.keep_focus(wanted));
}

}  // namespace program
