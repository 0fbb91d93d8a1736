#include "app/next_change.h"

#include <algorithm>
#include <cstdint>

#include "alarms/bell.h"
#include "alarms/rule.h"
#include "app/clock_step.h"
#include "audio/audio.h"
#include "clocks/whole_seconds.h"
#include "pomodoro/engine.h"
#include "record/record.h"

namespace program {

namespace {

// The earliest of the moments offered, as input times.
class Earliest {
public:
    void offer(std::optional<double> at) {
        if (at && (!at_ || *at < *at_)) at_ = at;
    }
    bool by(double t) const { return at_ && *at_ <= t; }
    std::optional<double> at() const { return at_; }

private:
    std::optional<double> at_;
};

// The timers are known to run without looking through them all (app.autosave.timers_running).
std::optional<double> next_second(const record::VesperlyApp& app) {
    if (!app.autosave.timers_running && app.pomodoro.state != pomodoro::PomodoroState::Running) return std::nullopt;
    return clocks::next_whole_second(app.run.last_frame_time, app.run.tick_accumulator);
}

// The desktop's help with focus has something under way (a helper program, say): a look soon.
std::optional<double> focus_look(const record::VesperlyApp& app, double now) {
    if (!app.run.focus.settling) return std::nullopt;
    return now + kFocusLook;
}

std::optional<double> autosave_look(const record::VesperlyApp& app) {
    if (!app.autosave.autosave_due) return std::nullopt;
    return app.autosave.last_save_time + kAutosaveSpacing;
}

// While the History window shows, the local day's turn: its "today" moves on.
std::optional<double> next_day(const record::VesperlyApp& app, double now, clocks::WallTime wall) {
    if (!app.history_window.shown) return std::nullopt;
    const std::int64_t into_day = wall.local_secs - clocks::local_day(wall.local_secs) * clocks::kSecsPerDay;
    return now + static_cast<double>(clocks::kSecsPerDay - into_day);
}

}  // namespace

std::optional<double> next_change(const record::VesperlyApp& app, double now, clocks::WallTime wall,
                                  double wall_fraction) {
    Earliest next;
    next.offer(next_second(app));
    next.offer(alarms::next_ring_change(app.run.alarm_watch));
    next.offer(autosave_look(app));
    next.offer(focus_look(app, now));
    next.offer(app.services.audio->next_upkeep());
    next.offer(next_day(app, now, wall));
    // The alarms are looked through only when nothing comes before the minute turns.
    const double minute =
        now + std::max(static_cast<double>(clocks::secs_to_next_minute(wall)) - std::clamp(wall_fraction, 0.0, 1.0), 0.0);
    if (!next.by(minute) && alarms::any_can_ring(app.alarms)) next.offer(minute);
    if (!next.at()) return std::nullopt;
    return std::max(*next.at() - now, 0.0);
}

}  // namespace program
