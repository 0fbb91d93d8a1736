#include "app/desktop_side.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "alarms/bell.h"
#include "audio/audio.h"
#include "alarms/rule.h"
#include "desktop/application_service.h"
#include "desktop/notifications.h"
#include "desktop/status_item.h"
#include "record/record.h"
#include "timers/actions.h"

namespace program {

namespace {

desktop::Notification notification_for(const host::Notice& notice) {
    desktop::Notification n{notice.summary, notice.body, {}, desktop::Urgency::Normal};
    switch (notice.kind) {
        case host::Notice::Kind::Alarm:
            n.actions = {{"snooze", "Snooze"}, {"stop", "Stop"}};
            n.urgency = desktop::Urgency::Critical;
            break;
        case host::Notice::Kind::TimerFinished: n.actions = {{"restart", "Restart"}}; break;
        case host::Notice::Kind::KeepsRunning: n.urgency = desktop::Urgency::Low; break;
        case host::Notice::Kind::PhaseEnded:
        case host::Notice::Kind::MissedAlarm: break;
    }
    return n;
}

// A launcher's request, as the same request of the command line.
desktop::Command command_for(desktop::LaunchRequest request) {
    switch (request) {
        case desktop::LaunchRequest::NewTimer: return desktop::Command::NewTimer;
        case desktop::LaunchRequest::StartFocus: return desktop::Command::StartFocus;
        case desktop::LaunchRequest::Activate: break;
    }
    return desktop::Command::Show;
}

bool has_actions(host::Notice::Kind kind) {
    return kind == host::Notice::Kind::Alarm || kind == host::Notice::Kind::TimerFinished;
}

std::string minutes_left(std::uint32_t secs) { return fmt::format("{} min left", (secs + 59) / 60); }


}  // namespace

// How long the buttons of a notification keep a program with no window and nothing pending.
constexpr double kAnswerWait = 600.0;

// What the program has on one connection to the session bus: made when a connection is ready,
// dropped before it goes, and made again on the next. Every client or service of the program on
// the bus is one member here.
struct DesktopSide::OnBus {
    OnBus(desktop::Bus& bus, diagnostics::FailureLog& failures)
        : notifications(bus, failures), tray(bus, failures), application(bus, failures) {}

    desktop::Notifications notifications;
    desktop::StatusItem tray;
    desktop::ApplicationService application;
};

DesktopSide::DesktopSide(desktop::Bus::Opened bus, diagnostics::FailureLog& failures, const ProgramClock& clock)
    : clock_(clock),
      failures_(failures),
      link_(std::move(bus), {[this](desktop::Bus& on) { connected(on); }, [this] { lost(); }}) {
    link_.process();
}

DesktopSide::~DesktopSide() {
    // What lives on the bus goes before the connection it is on.
    on_bus_.reset();
}

void DesktopSide::connected(desktop::Bus& bus) {
    on_bus_ = std::make_unique<OnBus>(bus, failures_);
    tooltip_time_ = -10.0;  // the new tray hears of the tooltip at the next look
}

// The notifications shown went with the connection: their buttons can no longer be pressed.
void DesktopSide::lost() {
    on_bus_.reset();
    shown_.clear();
}

int DesktopSide::fd() const { return link_.fd(); }

void DesktopSide::notify(const host::Notice& notice) {
    if (!on_bus_) return;
    const std::uint64_t ticket = on_bus_->notifications.notify(notification_for(notice));
    if (ticket != 0 && has_actions(notice.kind)) shown_[ticket] = {notice, clock_.now()};
    link_.process();
}

std::vector<std::uint32_t> DesktopSide::shown_with_buttons() const {
    std::vector<std::uint32_t> ids;
    if (!on_bus_) return ids;
    for (const auto& [ticket, shown] : shown_) {
        if (const std::uint32_t id = on_bus_->notifications.id_of(ticket); id != 0) ids.push_back(id);
    }
    return ids;
}

void DesktopSide::take_over(const std::vector<std::uint32_t>& shown) {
    if (!on_bus_) return;
    for (const std::uint32_t id : shown) on_bus_->notifications.close_shown(id);
    link_.process();
}

bool DesktopSide::awaits_answer() const {
    return std::any_of(shown_.begin(), shown_.end(),
                       [&](const auto& s) { return clock_.now() - s.second.at < kAnswerWait; });
}

DesktopSide::Requests DesktopSide::take(record::VesperlyApp& app, const ProgramClock& clock) {
    Requests requests;
    link_.process();
    if (!on_bus_) return requests;
    for (const desktop::NotificationEvent& event : on_bus_->notifications.take_events()) {
        const auto about = shown_.find(event.ticket);
        if (about == shown_.end()) continue;
        if (event.kind == desktop::NotificationEvent::Kind::Action) {
            apply(app, clock, about->second.notice, event.action);
        } else {
            shown_.erase(about);
        }
    }
    for (const desktop::TrayRequest request : on_bus_->tray.take_requests()) {
        if (request == desktop::TrayRequest::Show) requests.show = true;
        if (request == desktop::TrayRequest::Quit) requests.quit = true;
    }
    for (const desktop::LaunchRequest request : on_bus_->application.take_requests()) {
        requests.launched.push_back(command_for(request));
    }
    close_quiet_alarms(app);
    // Looked at once a second: the tooltip changes by the minute, and finding it goes through the
    // timers.
    if (clock.now() - tooltip_time_ >= 1.0) {
        tooltip_time_ = clock.now();
        on_bus_->tray.set_tooltip(tray_tooltip(app, clock.wall()));
    }
    link_.process();
    return requests;
}

void DesktopSide::apply(record::VesperlyApp& app, const ProgramClock& clock, const host::Notice& about,
                        const std::string& action) {
    // As the ringing window's buttons do: every ringing alarm falls silent at once.
    if (about.kind == host::Notice::Kind::Alarm && action == "stop") {
        alarms::stop_ringing(app.run.alarm_watch);
        app.services.audio->stop_alert();
    }
    if (about.kind == host::Notice::Kind::Alarm && action == "snooze") {
        alarms::snooze_ringing(app.run.alarm_watch, clock.now(), clock.wall().local_secs);
        app.services.audio->stop_alert();
    }
    if (about.kind == host::Notice::Kind::TimerFinished && action == "restart") {
        const auto timer = std::find_if(app.timers.begin(), app.timers.end(),
                                        [&](const model::Timer& t) { return t.id == about.subject; });
        if (timer != app.timers.end() && timer->state == model::TimerState::Finished) {
            timers::start_or_pause(*timer);
            app.autosave.save_now = true;
        }
    }
}

// An alarm stopped or snoozed in the window: its notification has nothing more to offer.
void DesktopSide::close_quiet_alarms(const record::VesperlyApp& app) {
    if (shown_.empty()) return;
    const std::vector<const alarms::Ring*> ringing = alarms::ringing(app.run.alarm_watch);
    for (auto it = shown_.begin(); it != shown_.end();) {
        const host::Notice& notice = it->second.notice;
        const bool quiet = notice.kind == host::Notice::Kind::Alarm &&
                           std::none_of(ringing.begin(), ringing.end(),
                                        [&](const alarms::Ring* r) { return r->alarm_id == notice.subject; });
        if (quiet) {
            on_bus_->notifications.close(it->first);
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
}

std::string tray_tooltip(const record::VesperlyApp& app, clocks::WallTime wall) {
    for (const model::Timer& t : app.timers) {
        if (t.state != model::TimerState::Running) continue;
        return fmt::format("{}, {}", t.label.empty() ? "Timer" : t.label, minutes_left(t.remaining_secs));
    }
    if (app.pomodoro.state == pomodoro::PomodoroState::Running) {
        return fmt::format("{}, {}", pomodoro::display_name(app.pomodoro.phase), minutes_left(app.pomodoro.remaining_secs));
    }
    if (const std::optional<alarms::NextAlarm> next = alarms::next_alarm(app.alarms, wall)) {
        const model::Alarm& a = app.alarms[next->index];
        return fmt::format("Next alarm {:02}:{:02}", a.hour, a.minute);
    }
    return {};
}

}  // namespace program
