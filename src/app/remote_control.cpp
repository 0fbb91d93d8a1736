/*
 * Turns requests from outside into changes of the application record, and the record into a status
 * for outside readers. carry_out() maps each command to actions run through record::act or to a
 * change of tab, and its result tells the caller whether to show the window or quit. status_of()
 * only reads the record, gathering the pomodoro, the countdowns under way and the next alarm.
 */
#include "app/remote_control.h"

#include <algorithm>
#include <vector>

#include "alarms/rule.h"
#include "pomodoro/engine.h"
#include "pomodoro/records.h"
#include "record/cycle_actions.h"
#include "record/record.h"
#include "ui/timers/timer_editor.h"

namespace program {

namespace {

using Kind = record::CycleAction::Kind;

// True for Running alone: a paused cycle counts as not running, just like an idle one.
bool cycle_runs(const record::VesperlyApp& app) { return app.pomodoro.state == pomodoro::PomodoroState::Running; }

void act(record::VesperlyApp& app, Kind kind, clocks::WallTime now) { record::act(app, {kind}, now); }

}  // namespace

Asked carry_out(record::VesperlyApp& app, desktop::Command command, clocks::WallTime now) {
    switch (command) {
        case desktop::Command::Show: return {true, false};
        case desktop::Command::Check: return {};
        case desktop::Command::NewTimer:
            app.active_tab = record::kTimersTab;
            // An open dialog is closed before the editor of the new timer is opened.
            app.open_dialog = record::kNoDialog;
            ui::open_new_timer(app);
            return {true, false};
        case desktop::Command::StartFocus:
            // A break gives way to the work phase that follows it, as Skip does.
            app.active_tab = record::kPomodoroTab;
            if (app.pomodoro.phase != pomodoro::Phase::Work) act(app, Kind::Skip, now);
            // Asked after the skip, so that it judges the state the skip left behind; a work phase
            // already running is left alone.
            if (!cycle_runs(app)) act(app, Kind::StartPause, now);
            return {true, false};
        case desktop::Command::PomodoroStart:
            // StartPause serves both to start and to pause, so without this check a repeated start
            // would pause a running cycle. The pause below is guarded the other way round, and the
            // toggle needs no guard.
            if (!cycle_runs(app)) act(app, Kind::StartPause, now);
            return {};
        case desktop::Command::PomodoroPause:
            if (cycle_runs(app)) act(app, Kind::StartPause, now);
            return {};
        case desktop::Command::PomodoroToggle: act(app, Kind::StartPause, now); return {};
        case desktop::Command::PomodoroSkip: act(app, Kind::Skip, now); return {};
        case desktop::Command::PomodoroReset: act(app, Kind::Reset, now); return {};
        case desktop::Command::Quit: return {false, true};
    }
    // Reached when no case matches: the window is neither shown nor closed.
    return {};
}

launch::Status status_of(const record::VesperlyApp& app, clocks::WallTime wall) {
    launch::Status status;
    const pomodoro::Pomodoro& cycle = app.pomodoro;
    status.activity = cycle.activity;
    status.phase = cycle.phase;
    status.state = cycle.state;
    status.remaining_secs = cycle.remaining_secs;
    // A cycle that counts up has no end to count down to, so it reports 0 remaining and the time
    // worked instead.
    if (pomodoro::counts_up(cycle, app.focus_style)) {
        status.remaining_secs = 0;
        status.worked_secs = cycle.worked_secs;
    } else if (cycle.state == pomodoro::PomodoroState::Idle && cycle.remaining_secs == 0) {
        // An idle cycle with 0 left has no time loaded yet, so the configured length of its phase
        // is reported. An idle cycle with time left keeps that time.
        status.remaining_secs = pomodoro::phase_secs(app.pomodoro_configs[pomodoro::index(cycle.activity)], cycle.phase);
    }

    // Points into app.timers instead of copying; the record is not changed during this call, so
    // the pointers stay valid.
    std::vector<const model::Timer*> under_way;
    for (const model::Timer& t : app.timers) {
        if (t.state == model::TimerState::Running || t.state == model::TimerState::Paused) under_way.push_back(&t);
    }
    // Running timers come before paused ones, then the least time left. Running 300 s, paused 10 s
    // and running 60 s come out as 60, 300, 10. Equal timers are ordered by address, which keeps
    // the result definite although partial_sort is not stable.
    const auto sooner = [](const model::Timer* a, const model::Timer* b) {
        const bool a_runs = a->state == model::TimerState::Running;
        const bool b_runs = b->state == model::TimerState::Running;
        if (a_runs != b_runs) return a_runs;
        return a->remaining_secs != b->remaining_secs ? a->remaining_secs < b->remaining_secs : a < b;
    };
    // Capped by the number of timers found, so that the middle iterator of partial_sort never
    // passes the end. Only this many are put in order.
    const std::size_t shown = std::min(under_way.size(), launch::kMaxTimers);
    std::partial_sort(under_way.begin(), under_way.begin() + static_cast<std::ptrdiff_t>(shown), under_way.end(), sooner);
    for (std::size_t i = 0; i < shown; ++i) {
        status.timers.push_back({under_way[i]->label, under_way[i]->state, under_way[i]->remaining_secs});
    }

    if (const std::optional<alarms::NextAlarm> next = alarms::next_alarm(app.alarms, wall)) {
        status.next_alarm = next->local_secs;
    }
    return status;
}

}  // namespace program
