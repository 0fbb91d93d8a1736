#include "app/next_change.h"

#include <algorithm>
#include <cmath>

#include "record/record.h"

namespace app {

namespace {

void earliest(std::optional<double>& so_far, double candidate) {
    candidate = std::max(candidate, 0.0);
    so_far = so_far ? std::min(*so_far, candidate) : candidate;
}

// Until the accumulator of the clock step holds a whole second.
std::optional<double> next_second(const record::VesperlyApp& app, double now) {
    const bool timer_runs = std::any_of(app.timers.begin(), app.timers.end(),
                                        [](const model::Timer& t) { return t.state == model::TimerState::Running; });
    if (!timer_runs && app.pomodoro.state != pomodoro::PomodoroState::Running) return std::nullopt;
    const double since_step = std::max(now - app.last_frame_time, 0.0);
    return 1.0 - app.tick_accumulator - since_step;
}

std::optional<double> next_ring_change(const record::VesperlyApp& app, double now) {
    std::optional<double> next;
    for (const alarms::Ring& ring : app.alarm_watch.rings) {
        earliest(next, (ring.snoozed ? ring.at : ring.at + alarms::kRingSecs) - now);
    }
    return next;
}

std::optional<double> next_alarm_minute(const record::VesperlyApp& app, clocks::WallTime wall) {
    if (std::none_of(app.alarms.begin(), app.alarms.end(), [](const model::Alarm& a) { return a.enabled; })) {
        return std::nullopt;
    }
    const std::int64_t into_minute = ((wall.local_secs % 60) + 60) % 60;
    return static_cast<double>(60 - into_minute);
}

}  // namespace

std::optional<double> next_change(const record::VesperlyApp& app, double now, clocks::WallTime wall) {
    std::optional<double> next;
    for (const std::optional<double> candidate : {next_second(app, now), next_ring_change(app, now),
                                                  next_alarm_minute(app, wall)}) {
        if (candidate) earliest(next, *candidate);
    }
    return next;
}

}  // namespace app
