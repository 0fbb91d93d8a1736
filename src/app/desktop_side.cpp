#include "app/desktop_side.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "alarms/bell.h"
#include "audio/audio.h"
#include "desktop/notifications.h"
#include "desktop/settings_portal.h"
#include "desktop/status_item.h"
#include "i18n/text.h"
#include "record/record.h"
#include "timers/actions.h"

namespace program {

namespace {

desktop::Notification notification_for(const host::Notice& notice) {
    desktop::Notification n{notice.summary, notice.body, {}, desktop::Urgency::Normal};
    switch (notice.kind) {
        case host::Notice::Kind::Alarm:
            n.actions = {{"snooze", _("Snooze")}, {"stop", _("Stop")}};
            n.urgency = desktop::Urgency::Critical;
            break;
        case host::Notice::Kind::TimerFinished: n.actions = {{"restart", _("Restart")}}; break;
        case host::Notice::Kind::KeepsRunning: n.urgency = desktop::Urgency::Low; break;
        case host::Notice::Kind::PhaseEnded:
        case host::Notice::Kind::MissedAlarm: break;
    }
    return n;
}

bool has_actions(host::Notice::Kind kind) {
    return kind == host::Notice::Kind::Alarm || kind == host::Notice::Kind::TimerFinished;
}

std::string minutes_left(std::uint32_t secs) {
    return i18n::tr_plural((secs + 59) / 60, "{n} min left", "{n} min left");
}

// "Tea, 5 min left".
std::string with_time_left(std::string_view what, std::uint32_t secs) {
    // TRANSLATORS: the tray's tooltip: what runs (a timer's label, a pomodoro phase), and the
    // minutes it has left ("5 min left").
    return i18n::tr_fmt("{label}, {left}", fmt::arg("label", what), fmt::arg("left", minutes_left(secs)));
}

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

// The desktop's choice of 12 or 24 hours (GNOME's; the settings portal hands it on).
const desktop::SettingKey kClockFormat{"org.gnome.desktop.interface", "clock-format"};

DesktopSide::DesktopSide(desktop::Bus::Opened bus, diagnostics::FailureLog& failures, const ProgramClock& clock)
    : clock_(clock), bus_(std::move(bus.bus)) {
    if (!bus_) return;
    notifications_ = std::make_unique<desktop::Notifications>(*bus_, failures);
    tray_ = std::make_unique<desktop::StatusItem>(*bus_, failures);
    settings_ = std::make_unique<desktop::SettingsPortal>(*bus_, std::vector<desktop::SettingKey>{kClockFormat});
    bus_->process();
}

DesktopSide::~DesktopSide() {
    // The tray item's, the notifications' and the portal's slots go before the bus they are on.
    settings_.reset();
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
        settings_.reset();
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
    follow_settings(app);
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

void DesktopSide::follow_settings(record::VesperlyApp& app) {
    for (const desktop::SettingKey& key : settings_->take_changes()) {
        if (key == kClockFormat) {
            const std::optional<std::string> format = settings_->text(kClockFormat);
            app.run.clock_format.set_desktop_hour_cycle(format ? i18n::hour_cycle_named(*format) : std::nullopt);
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
        return with_time_left(t.label.empty() ? std::string_view(_("Timer")) : std::string_view(t.label), t.remaining_secs);
    }
    if (app.pomodoro.state == pomodoro::PomodoroState::Running) {
        return with_time_left(pomodoro::display_name(app.pomodoro.phase), app.pomodoro.remaining_secs);
    }
    if (const model::Alarm* a = next_alarm(app.alarms, wall)) {
        return i18n::tr_fmt("Next alarm {}", app.run.clock_format.time_of_day(static_cast<int>(a->hour), static_cast<int>(a->minute)));
    }
    return {};
}

}  // namespace program
