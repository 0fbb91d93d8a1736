#include "app/pending.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "i18n/text.h"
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

namespace {

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i == 0) {
            out = parts[i];
        } else if (i + 1 < parts.size()) {
            // TRANSLATORS: a list of what goes on with the window closed, not yet at its last part.
            out = i18n::tr_fmt("{list}, {part}", fmt::arg("list", out), fmt::arg("part", parts[i]));
        } else {
            // TRANSLATORS: a list of what goes on with the window closed, and its last part ("1 timer
            // and 2 alarms").
            out = i18n::tr_fmt("{list} and {part}", fmt::arg("list", out), fmt::arg("part", parts[i]));
        }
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
    // TRANSLATORS: the parts of "Vesperly keeps running with its window closed, for {list}."
    if (timers > 0) going.push_back(i18n::tr_plural(timers, "{n} timer", "{n} timers"));
    if (app.pomodoro.state == pomodoro::PomodoroState::Running) going.emplace_back(_("the pomodoro"));
    if (alarms > 0) {
        going.push_back(i18n::tr_plural(alarms, "{n} alarm", "{n} alarms"));
    } else if (!app.run.alarm_watch.rings.empty()) {
        going.emplace_back(_("a snoozed alarm"));
    }
    const std::string body = going.empty() ? std::string(_("Vesperly keeps running with its window closed."))
                                     : i18n::tr_fmt("Vesperly keeps running with its window closed, for {list}.",
                                                    fmt::arg("list", listed(going)));
    // With no window the tray's menu quits, and the command line does.
    const char* quit = tray_shown ? _("To quit, choose Quit in its tray menu or run \u201Cvesperly quit\u201D.")
                                  : _("To quit, run \u201Cvesperly quit\u201D.");
    // TRANSLATORS: the two sentences of the notification the window's first close sends.
    return i18n::tr_fmt("{running} {quit}", fmt::arg("running", body), fmt::arg("quit", quit));
}

OnClose on_close(const record::VesperlyApp& app) {
    return app.run_in_background && pending(app) ? OnClose::KeepRunning : OnClose::Quit;
}

}  // namespace program
