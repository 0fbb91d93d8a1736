#include "app/pending.h"

#include <algorithm>

#include "record/record.h"

namespace program {

bool pending(const record::VesperlyApp& app) {
    const bool alarm_on = std::any_of(app.alarms.begin(), app.alarms.end(), [](const model::Alarm& a) { return a.enabled; });
    const bool timer_runs = std::any_of(app.timers.begin(), app.timers.end(),
                                        [](const model::Timer& t) { return t.state == model::TimerState::Running; });
    const bool rings = !app.run.alarm_watch.rings.empty();  // ringing or snoozed
    const bool pomodoro_runs = app.pomodoro.state == pomodoro::PomodoroState::Running;
    return alarm_on || timer_runs || rings || pomodoro_runs;
}

OnClose on_close(const record::VesperlyApp& app) {
    return app.run_in_background && pending(app) ? OnClose::KeepRunning : OnClose::Quit;
}

}  // namespace program
