#include "app/clock_step.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "alarms/bell.h"
#include "app/alerts.h"
#include "app/focus.h"
#include "audio/audio.h"
#include "clocks/whole_seconds.h"
#include "pomodoro/engine.h"
#include "record/focus_history.h"
#include "record/record.h"
#include "stopwatch/stopwatch.h"
#include "timers/count_down.h"

namespace program {

namespace {

bool alarms_ring(const record::VesperlyApp& app) { return alarms::any_ringing(app.run.alarm_watch); }

// What the clocks changed that the document must get at once, or compare again.
void mark_changes(record::VesperlyApp& app, const ClockEvents& events) {
    if (events.whole_seconds > 0) app.autosave.timers_due = true;
    if (!events.finished_timers.empty() || events.alarm_switched_off) app.autosave.save_now = true;
}

bool any_running(const std::vector<model::Timer>& timers) {
    return std::any_of(timers.begin(), timers.end(),
                       [](const model::Timer& t) { return t.state == model::TimerState::Running; });
}

void count_down_timers(record::VesperlyApp& app, std::uint32_t whole, ClockEvents& events) {
    if (whole == 0) return;
    for (std::size_t i : timers::count_down(app.timers, whole)) {
        events.finished_timers.push_back({app.timers[i].id, app.timers[i].label, app.timers[i].sound});
    }
    app.autosave.timers_running = any_running(app.timers);
}

void advance_pomodoro(record::VesperlyApp& app, std::uint32_t whole, ClockEvents& events) {
    if (whole == 0) return;
    const pomodoro::Pomodoro before = app.pomodoro;
    events.phase_end =
        pomodoro::advance(app.pomodoro, app.pomodoro_configs, app.pomodoro_autostart, whole, app.focus_style);
    if (!events.phase_end) return;
    events.ended_cycle = before;
    const pomodoro::Pomodoro& after = app.pomodoro;
    const std::size_t config = std::min(pomodoro::index(before.activity), app.pomodoro_configs.size() - 1);
    // A flow's work lasted as long as it was worked.
    const std::uint32_t secs = pomodoro::counts_up(before, app.focus_style)
                                   ? before.worked_secs
                                   : pomodoro::phase_secs(app.pomodoro_configs[config], before.phase);
    events.ended_phase = EndedPhase{
        before.activity, before.phase, secs, after.phase, after.remaining_secs,
        after.state != pomodoro::PomodoroState::Running,
    };
}

// The alarms by the wall clock: rings that began or ended, and a one-time alarm switched off.
void ring_alarms(record::VesperlyApp& app, double now, clocks::WallTime wall, ClockEvents& events) {
    const bool rang = alarms_ring(app);
    alarms::AlarmEvents rings = alarms::watch_alarms(app.run.alarm_watch, app.alarms, wall, now);
    events.rings_started = std::move(rings.started);
    events.rings_missed = std::move(rings.missed);
    events.rings_snoozed = std::move(rings.snoozed);
    events.alarm_switched_off = rings.switched_off;
    events.ringing_began = !rang && alarms_ring(app);
    events.ringing_ended = rang && !alarms_ring(app);
}

// The phase that ran out goes to the focus history; a phase that runs (started, resumed, started
// by itself, or running since the program started) has its start noted.
void keep_history(record::VesperlyApp& app, const ClockEvents& events, clocks::WallTime wall) {
    if (events.ended_cycle) record::keep_phase(app, *events.ended_cycle, history::PhaseEnd::RanOut, wall);
    record::note_cycle(app, wall);
}

void keep_sound_up(record::VesperlyApp& app, double now) {
    app.services.audio->device_check(now);
    const bool running = app.pomodoro.state == pomodoro::PomodoroState::Running;
    app.services.audio->music_control(running, app.pomodoro.activity, app.sound_level());
    app.services.audio->alert_control(app.alarm_level());
}

}  // namespace

ClockEvents tick_clocks(record::VesperlyApp& app, double now, clocks::WallTime wall) {
    ClockEvents events;
    const clocks::ClockStep step = clocks::step_clock(app.run.last_frame_time, app.run.tick_accumulator, now);
    events.whole_seconds = step.whole;
    count_down_timers(app, step.whole, events);
    advance_pomodoro(app, step.whole, events);
    stopwatch::advance_stopwatch(app.run.stopwatch, step.dt);
    ring_alarms(app, now, wall, events);
    return events;
}

void clock_step(record::VesperlyApp& app, host::Desktop& desktop, double now, clocks::WallTime wall) {
    const ClockEvents events = tick_clocks(app, now, wall);
    mark_changes(app, events);
    keep_history(app, events, wall);
    let_focus_go(app, desktop);
    raise_alerts(events, *app.services.audio, {app.sound_level(), app.alarm_level()}, desktop);
    keep_focus(app, desktop);
    keep_sound_up(app, now);
}

// The record is compared with the last written document in place: a copy of a large document in
// every frame would cost more than everything else the frame does. The timers are the one part
// that grows large (a full comparison of 200 000 takes most of a millisecond), so they are
// compared only where they can have changed: when a view's timer action or a finished timer set
// save_now, and in the frames whose clock step counted them down. Anything else that changed them
// would still be seen at the next whole second.
void autosave(record::VesperlyApp& app, double now) {
    if (app.autosave.save_now) app.autosave.timers_running = any_running(app.timers);
    // Nothing may be written in this frame: no need to look for a change either, until the
    // spacing ends.
    if (!app.autosave.save_now && now - app.autosave.last_save_time < kAutosaveSpacing) {
        app.autosave.autosave_due = true;
        return;
    }
    app.autosave.autosave_due = false;
    const bool with_timers = app.autosave.save_now || app.autosave.timers_due;
    app.autosave.timers_due = false;
    if (app.autosave.last_saved.has_value() && !app.differs_from(*app.autosave.last_saved, with_timers)) return;
    settings::Settings current = app.current_settings();
    app.save(current);
    app.autosave.last_saved = std::move(current);
    app.autosave.last_save_time = now;
    app.autosave.save_now = false;
}

}  // namespace program
