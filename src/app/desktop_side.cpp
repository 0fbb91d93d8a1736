#include "app/desktop_side.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "alarms/bell.h"
#include "audio/audio.h"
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

bool has_actions(host::Notice::Kind kind) {
    return kind == host::Notice::Kind::Alarm || kind == host::Notice::Kind::TimerFinished;
}

std::string minutes_left(std::uint32_t secs) { return fmt::format("{} min left", (secs + 59) / 60); }

// The enabled alarm that is due next, if any.
const model::Alarm* next_alarm(const std::vector<model::Alarm>& alarms, clocks::WallTime wall) {
    const std::int64_t today = clocks::local_day(wall.local_secs);
    const std::int64_t now_minute = (wall.local_secs - today * clocks::kSecsPerDay) / 60;
    const model::Alarm* best = nullptr;
    std::int64_t best_wait = 0;
    for (const model::Alarm& a : alarms) {
        if (!a.enabled || a.hour > 23 || a.minute > 59) continue;
        const bool any_day = std::none_of(a.days.begin(), a.days.end(), [](bool d) { return d; });
        const std::int64_t minute = a.hour * 60 + a.minute;
        for (std::int64_t ahead = 0; ahead <= 7; ++ahead) {
            const std::int64_t wait = ahead * 1440 + minute - now_minute;
            if (wait <= 0) continue;
            if (!any_day && !a.days[clocks::weekday(today + ahead)]) continue;
            if (best == nullptr || wait < best_wait) {
                best = &a;
                best_wait = wait;
            }
            break;
        }
    }
    return best;
}

}  // namespace

// How long the buttons of a notification keep a program with no window and nothing pending.
constexpr double kAnswerWait = 600.0;

DesktopSide::DesktopSide(desktop::Bus::Opened bus, diagnostics::FailureLog& failures, const ProgramClock& clock)
    : clock_(clock), bus_(std::move(bus.bus)) {
    if (!bus_) return;
    notifications_ = std::make_unique<desktop::Notifications>(*bus_, failures);
    tray_ = std::make_unique<desktop::StatusItem>(*bus_, failures);
    bus_->process();
}

DesktopSide::~DesktopSide() {
    // The tray item and the notifications' slots go before the bus they are on.
    tray_.reset();
    notifications_.reset();
}

int DesktopSide::fd() const { return bus_ ? bus_->fd() : -1; }

void DesktopSide::notify(const host::Notice& notice) {
    if (!notifications_) return;
    const std::uint64_t ticket = notifications_->notify(notification_for(notice));
    if (ticket != 0 && has_actions(notice.kind)) shown_[ticket] = {notice, clock_.now()};
    bus_->process();
}

bool DesktopSide::awaits_answer() const {
    return std::any_of(shown_.begin(), shown_.end(),
                       [&](const auto& s) { return clock_.now() - s.second.at < kAnswerWait; });
}

DesktopSide::Requests DesktopSide::take(record::VesperlyApp& app, const ProgramClock& clock) {
    Requests requests;
    if (!bus_) return requests;
    if (!bus_->process()) {
        // The session bus is gone (the session is ending): the desktop side ends with it.
        tray_.reset();
        notifications_.reset();
        bus_.reset();
        shown_.clear();
        return requests;
    }
    for (const desktop::NotificationEvent& event : notifications_->take_events()) {
        const auto about = shown_.find(event.ticket);
        if (about == shown_.end()) continue;
        if (event.kind == desktop::NotificationEvent::Kind::Action) {
            apply(app, clock, about->second.notice, event.action);
        } else {
            shown_.erase(about);
        }
    }
    for (const desktop::TrayRequest request : tray_->take_requests()) {
        if (request == desktop::TrayRequest::Show) requests.show = true;
        if (request == desktop::TrayRequest::Quit) requests.quit = true;
    }
    close_quiet_alarms(app);
    // Looked at once a second: the tooltip changes by the minute, and finding it goes through the
    // timers.
    if (clock.now() - tooltip_time_ >= 1.0) {
        tooltip_time_ = clock.now();
        tray_->set_tooltip(tray_tooltip(app, clock.wall()));
    }
    bus_->process();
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
            notifications_->close(it->first);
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
    if (const model::Alarm* a = next_alarm(app.alarms, wall)) return fmt::format("Next alarm {:02}:{:02}", a->hour, a->minute);
    return {};
}

}  // namespace program
