/*
 * Decides whether closing the window ends the program, and words the notification for when it goes
 * on. pending and keeps_running_body test the same four things separately, namely enabled alarms,
 * running timers, current rings and a running pomodoro. They must be changed together, or the text
 * will not match the reason for staying.
 */
#include "app/pending.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "record/record.h"

namespace program {

bool pending(const record::VesperlyApp& app) {
    const bool alarm_on = std::any_of(app.alarms.begin(), app.alarms.end(), [](const model::Alarm& a) { return a.enabled; });
    // Only the Running state counts, so a timer in any other state does not keep the program
    // going.
    const bool timer_runs = std::any_of(app.timers.begin(), app.timers.end(),
                                        [](const model::Timer& t) { return t.state == model::TimerState::Running; });
    const bool rings = !app.run.alarm_watch.rings.empty();  // ringing or snoozed
    const bool pomodoro_runs = app.pomodoro.state == pomodoro::PomodoroState::Running;
    return alarm_on || timer_runs || rings || pomodoro_runs;
}

namespace {

std::string counted(std::size_t n, const char* one, const char* many) {
    return n == 1 ? fmt::format("1 {}", one) : fmt::format("{} {}", n, many);
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // With three parts, the second is preceded by a comma and the third, being last, by "and";
        // with two, only "and" is used.
        if (i > 0) out += i + 1 == parts.size() ? " and " : ", ";
        out += parts[i];
    }
    return out;
}

}  // namespace

std::string keeps_running_body(const record::VesperlyApp& app, bool tray_shown) {
    const auto timers = static_cast<std::size_t>(std::count_if(
        app.timers.begin(), app.timers.end(), [](const model::Timer& t) { return t.state == model::TimerState::Running; }));
    const auto alarms = static_cast<std::size_t>(
        std::count_if(app.alarms.begin(), app.alarms.end(), [](const model::Alarm& a) { return a.enabled; }));
    std::vector<std::string> going;
    if (timers > 0) going.push_back(counted(timers, "timer", "timers"));
    if (app.pomodoro.state == pomodoro::PomodoroState::Running) going.emplace_back("the pomodoro");
    if (alarms > 0) {
        // Rings are mentioned only when no alarm is enabled, for instance when an alarm was
        // switched off while its ring was still held. Otherwise the alarm count stands for them.
        going.push_back(counted(alarms, "alarm", "alarms"));
    } else if (!app.run.alarm_watch.rings.empty()) {
        going.emplace_back("a snoozed alarm");
    }
    // The list is empty exactly when pending is false, and the sentence then gives no reason. Two
    // running timers and one enabled alarm give "for 2 timers and 1 alarm."
    std::string body = going.empty() ? std::string("Vesperly keeps running with its window closed.")
                                     : fmt::format("Vesperly keeps running with its window closed, for {}.", listed(going));
    // With no window the tray's menu quits, and the command line does.
    body += tray_shown ? " To quit, choose Quit in its tray menu or run \u201Cvesperly quit\u201D."
                       : " To quit, run \u201Cvesperly quit\u201D.";
    return body;
}

OnClose on_close(const record::VesperlyApp& app) {
    return app.run_in_background && pending(app) ? OnClose::KeepRunning : OnClose::Quit;
}

}  // namespace program
