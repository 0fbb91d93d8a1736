/*
 * Carries out a user's action on the cycle held by the app and keeps the focus history in step
 * with it. act first records the phase the action ends, then lets the engine change the cycle, and
 * finally notes the cycle as it now stands.
 */
#include "record/cycle_actions.h"

#include <optional>

#include "history/phase_tracker.h"
#include "pomodoro/engine.h"
#include "record/focus_history.h"
#include "record/record.h"

namespace record {

namespace {

// What ends the current phase, for the actions that end one.
std::optional<history::PhaseEnd> phase_end(CycleAction::Kind kind) {
    switch (kind) {
        case CycleAction::Kind::Skip: return history::PhaseEnd::Skipped;
        case CycleAction::Kind::Reset: return history::PhaseEnd::Reset;
        case CycleAction::Kind::SelectActivity: return history::PhaseEnd::ActivityChanged;
        // Starting or pausing leaves the current phase in place, so there is no ending to record.
        case CycleAction::Kind::StartPause: break;
    }
    return std::nullopt;
}

void apply(VesperlyApp& app, const CycleAction& action) {
    switch (action.kind) {
        case CycleAction::Kind::StartPause:
            pomodoro::start_pause(app.pomodoro, app.pomodoro_configs, app.focus_style);
            break;
        case CycleAction::Kind::Skip:
            pomodoro::skip_phase(app.pomodoro, app.pomodoro_configs, app.pomodoro_autostart, app.focus_style);
            break;
        case CycleAction::Kind::Reset: pomodoro::reset_cycle(app.pomodoro, app.pomodoro_configs, app.focus_style); break;
        case CycleAction::Kind::SelectActivity:
            pomodoro::select_activity(app.pomodoro, app.pomodoro_configs, action.activity, app.focus_style);
            break;
    }
}

}  // namespace

void act(VesperlyApp& app, const CycleAction& action, clocks::WallTime now) {
    // Has to precede apply, which overwrites the phase, its times and possibly the activity that
    // the history entry describes.
    if (const std::optional<history::PhaseEnd> how = phase_end(action.kind)) keep_phase(app, app.pomodoro, *how, now);
    apply(app, action);
    note_cycle(app, now);
}

}  // namespace record
