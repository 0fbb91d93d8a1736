#include "app/desktop_side.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "alarms/bell.h"
#include "app/tray_icon.h"
#include "alarms/rule.h"
#include "alarms/wake_time.h"
#include "audio/audio.h"
#include "desktop/a11y_status.h"
#include "desktop/application_service.h"
#include "desktop/file_chooser.h"
#include "desktop/focus_aids.h"
#include "desktop/notifications.h"
#include "desktop/settings_portal.h"
#include "desktop/status_item.h"
#include "desktop/wake_ups.h"
#include "i18n/text.h"
#include "pomodoro/engine.h"
#include "record/cycle_actions.h"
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
        case host::Notice::Kind::KeepsRunning:
        case host::Notice::Kind::Snoozed: n.urgency = desktop::Urgency::Low; break;
        case host::Notice::Kind::PhaseEnded:
            // With auto-start off the next phase waits: the notice starts it.
            if (notice.subject != 0) {
                const bool to_work = notice.subject == 1 + static_cast<std::uint64_t>(pomodoro::Phase::Work);
                n.actions = {{"start", to_work ? _("Start work") : _("Start break")}};
            }
            break;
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

bool has_actions(const host::Notice& notice) {
    const host::Notice::Kind kind = notice.kind;
    return kind == host::Notice::Kind::Alarm || kind == host::Notice::Kind::TimerFinished ||
           (kind == host::Notice::Kind::PhaseEnded && notice.subject != 0);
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

// The desktop's choice of 12 or 24 hours (GNOME's; the settings portal hands it on).
const desktop::SettingKey kClockFormat{"org.gnome.desktop.interface", "clock-format"};

// The program's own file, beside which its helper is.
std::filesystem::path executable() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

}  // namespace

// How long the buttons of a notification keep a program with no window and nothing pending.
constexpr double kAnswerWait = 600.0;

// GNOME's "Reduce animation" (and any desktop whose portal reads the same setting).
const desktop::SettingKey kEnableAnimations{"org.gnome.desktop.interface", "enable-animations"};

// What the program has on one connection to the session bus: made when a connection is ready,
// dropped before it goes, and made again on the next. Every client or service of the program on
// the bus is one member here.
struct DesktopSide::OnBus {
    OnBus(desktop::Bus& bus, diagnostics::FailureLog& failures)
        : notifications(bus, failures),
          tray(bus, failures, tray_icon()),
          application(bus, failures),
          chooser(bus),
          a11y_status(bus),
          settings(bus, {kEnableAnimations, kClockFormat}) {}

    desktop::Notifications notifications;
    desktop::StatusItem tray;
    desktop::ApplicationService application;
    desktop::FileChooser chooser;
    desktop::A11yStatus a11y_status;
    std::unique_ptr<desktop::FocusAids> focus;  // made when first wanted: it needs the document's word
    desktop::SettingsPortal settings;  // the desktop's settings the program follows
};

DesktopSide::DesktopSide(desktop::Bus::Opened bus, diagnostics::FailureLog& failures, const ProgramClock& clock)
    : clock_(clock),
      failures_(failures),
      link_(std::move(bus), {[this](desktop::Bus& on) { connected(on); }, [this] { lost(); }}),
      wake_ups_(std::make_unique<desktop::WakeUps>(nullptr, executable())) {
    link_.process();
}

bool DesktopSide::screen_reader() const { return on_bus_ != nullptr && on_bus_->a11y_status.enabled(); }

DesktopSide::~DesktopSide() {
    // What lives on the bus goes before the connection it is on.
    wake_ups_->session_bus_changed(nullptr);
    on_bus_.reset();
}

void DesktopSide::connected(desktop::Bus& bus) {
    on_bus_ = std::make_unique<OnBus>(bus, failures_);
    tooltip_time_ = -10.0;  // the new tray hears of the tooltip at the next look
    wake_ups_->session_bus_changed(&bus);
}

// The notifications shown went with the connection: their buttons can no longer be pressed.
void DesktopSide::lost() {
    wake_ups_->session_bus_changed(nullptr);
    on_bus_.reset();
    shown_.clear();
    held_.clear();
}

std::vector<int> DesktopSide::fds() const {
    std::vector<int> fds = wake_ups_->fds();
    fds.push_back(link_.fd());
    return fds;
}

void DesktopSide::notify(const host::Notice& notice) {
    if (on_bus_ && on_bus_->focus && on_bus_->focus->lifting()) {
        held_.push_back(notice);
        return;
    }
    send(notice);
}

void DesktopSide::send(const host::Notice& notice) {
    if (!on_bus_) return;
    const std::uint64_t ticket = on_bus_->notifications.notify(notification_for(notice));
    if (ticket != 0 && has_actions(notice)) shown_[ticket] = {notice, clock_.now()};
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

std::vector<std::pair<std::string, std::string>> DesktopSide::paused_players() const {
    if (!on_bus_ || !on_bus_->focus) return {};
    return on_bus_->focus->players().held();
}

bool DesktopSide::focus_busy() const {
    return on_bus_ && on_bus_->focus && (on_bus_->focus->settling() || on_bus_->focus->players().pending() > 0);
}

void DesktopSide::take_over(const std::vector<std::uint32_t>& shown,
                            const std::vector<std::pair<std::string, std::string>>& players, bool banners_held) {
    if (!on_bus_) return;
    for (const std::uint32_t id : shown) on_bus_->notifications.close_shown(id);
    if (!players.empty()) focus_on(banners_held).players().hold(players);
    link_.process();
}

desktop::FocusAids& DesktopSide::focus_on(bool banners_held) {
    std::unique_ptr<desktop::FocusAids>& focus = on_bus_->focus;
    if (!focus) {
        desktop::NotificationQuiet::Options options;
        options.desktop_entry = desktop::Notifications::Identity{}.desktop_entry;
        focus = std::make_unique<desktop::FocusAids>(*link_.bus(), failures_, options, banners_held);
    }
    return *focus;
}

bool DesktopSide::tray_shown() const { return on_bus_ && on_bus_->tray.registered(); }

bool DesktopSide::choose_sound_file(const std::string& title) {
    if (!on_bus_) return false;
    const desktop::FileRequest request{
        title,
        "",
        _("Sound files"),
        {"audio/wav", "audio/x-wav", "audio/flac", "audio/ogg", "audio/x-vorbis+ogg", "audio/x-opus+ogg", "audio/opus",
         "audio/mpeg"},
        {"*.wav", "*.flac", "*.ogg", "*.oga", "*.opus", "*.mp3"},
        "",
    };
    const bool asked = on_bus_->chooser.open_file(request);
    link_.process();
    return asked;
}

// The chooser's answer; a request open on a connection that went is answered Unavailable.
std::optional<host::ChosenFile> DesktopSide::take_chosen_file() {
    if (!on_bus_) return host::ChosenFile{host::ChosenFile::Kind::Unavailable, {}};
    std::optional<desktop::FileChoice> answer = on_bus_->chooser.take_answer();
    if (!answer) return std::nullopt;
    const auto kind = answer->kind == desktop::FileChoice::Kind::Chosen      ? host::ChosenFile::Kind::Chosen
                      : answer->kind == desktop::FileChoice::Kind::Cancelled ? host::ChosenFile::Kind::Cancelled
                                                                             : host::ChosenFile::Kind::Unavailable;
    return host::ChosenFile{kind, std::move(answer->path)};
}

// An entry older than kAnswerWait stops holding the program but stays in shown_, so a late press
// still works.
bool DesktopSide::awaits_answer() const {
    return std::any_of(shown_.begin(), shown_.end(),
                       [&](const auto& s) { return clock_.now() - s.second.at < kAnswerWait; });
}

DesktopSide::Requests DesktopSide::take(record::VesperlyApp& app, const ProgramClock& clock) {
    Requests requests;
    link_.process();
    take_wake_ups(app, clock);
    if (!on_bus_) {
        app.run.portal_animations.reset();  // no portal to ask until a new bus comes
        return requests;
    }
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
    take_settings(app);
    // Looked at once a second: the tooltip changes by the minute, and finding it goes through the
    // timers.
    if (clock.now() - tooltip_time_ >= 1.0) {
        tooltip_time_ = clock.now();
        on_bus_->tray.set_tooltip(tray_tooltip(app, clock.wall()));
    }
    link_.process();
    return requests;
}

void DesktopSide::keep_wake_up(record::VesperlyApp& app, const ProgramClock& clock) {
    wake_ups_->wake_at(alarms::next_wake_time(app.alarms, app.run.alarm_watch, clock.now(), clock.wall()));
    app.run.computer_wakes_for_alarms = wake_ups_->outlook() != wake::Keeper::Outlook::Cannot;
}

// The computer is about to sleep: the wake-up is set from the alarms as they are now, and then
// logind may go on. (Whatever else came wakes the loop, whose next step looks at the time.)
void DesktopSide::take_wake_ups(record::VesperlyApp& app, const ProgramClock& clock) {
    if (!wake_ups_->take().sleeping) return;
    keep_wake_up(app, clock);
    wake_ups_->ready_for_sleep();
}

host::FocusKept DesktopSide::keep_focus(const host::FocusWanted& wanted) {
    if (!on_bus_) return {wanted.banners_held, false, false};
    if (focus_on(wanted.banners_held).keep({wanted.players_paused, wanted.quiet, wanted.quiet_asked})) link_.process();
    if (on_bus_ && !on_bus_->focus->lifting()) {
        for (const host::Notice& notice : std::exchange(held_, {})) send(notice);
    }
    return focus_kept(wanted.banners_held);
}

host::FocusKept DesktopSide::end_focus(bool banners_held) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (on_bus_ && on_bus_->focus && std::chrono::steady_clock::now() < until) {
        keep_focus({false, false, false, banners_held});
        if (!on_bus_ || (!on_bus_->focus->settling() && on_bus_->focus->players().pending() == 0)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        link_.process();
    }
    return focus_kept(banners_held);
}

host::FocusKept DesktopSide::focus_kept(bool banners_held) const {
    if (!on_bus_ || !on_bus_->focus) return {banners_held, on_bus_ ? std::nullopt : std::optional<bool>(false), false};
    const desktop::FocusAids& focus = *on_bus_->focus;
    host::FocusKept kept{focus.banners_held(), std::nullopt, focus.settling() || !held_.empty()};
    switch (focus.quiet_way()) {
        case desktop::NotificationQuiet::Way::Inhibitions:
        case desktop::NotificationQuiet::Way::GnomeBanners: kept.quiet_available = true; break;
        case desktop::NotificationQuiet::Way::None: kept.quiet_available = false; break;
        case desktop::NotificationQuiet::Way::Unknown:
        case desktop::NotificationQuiet::Way::Looking: break;
    }
    return kept;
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
    // The phase that waited starts, as Start in the window starts it, unless it has since.
    if (about.kind == host::Notice::Kind::PhaseEnded && action == "start" && about.subject != 0 &&
        app.pomodoro.state == pomodoro::PomodoroState::Idle &&
        1 + static_cast<std::uint64_t>(app.pomodoro.phase) == about.subject) {
        record::act(app, {record::CycleAction::Kind::StartPause}, clock.wall());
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

// The desktop's settings the program follows, as the portal last told them.
void DesktopSide::take_settings(record::VesperlyApp& app) {
    const std::optional<desktop::SettingValue> animations = on_bus_->settings.value(kEnableAnimations);
    const bool* enabled = animations ? std::get_if<bool>(&*animations) : nullptr;
    app.run.portal_animations = enabled != nullptr ? std::optional<bool>(*enabled) : std::nullopt;
    for (const desktop::SettingKey& key : on_bus_->settings.take_changes()) {
        if (key != kClockFormat) continue;
        const std::optional<std::string> format = on_bus_->settings.text(kClockFormat);
        app.run.clock_format.set_desktop_hour_cycle(format ? i18n::hour_cycle_named(*format) : std::nullopt);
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
    constexpr std::size_t kTimerLines = 3;
    std::vector<const model::Timer*> running;
    for (const model::Timer& t : app.timers) {
        if (t.state == model::TimerState::Running) running.push_back(&t);
    }
    // The countdowns that end first, then how many more run.
    const std::size_t shown = std::min(running.size(), kTimerLines);
    std::partial_sort(running.begin(), running.begin() + static_cast<std::ptrdiff_t>(shown), running.end(),
                      [](const model::Timer* a, const model::Timer* b) { return a->remaining_secs < b->remaining_secs; });
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < shown; ++i) {
        const model::Timer& t = *running[i];
        lines.push_back(with_time_left(t.label.empty() ? std::string_view(_("Timer")) : std::string_view(t.label),
                                       t.remaining_secs));
    }
    if (running.size() > shown) {
        // TRANSLATORS: the tray's tooltip, under the three timers that end first.
        lines.push_back(i18n::tr_plural(running.size() - shown, "{n} more timer running", "{n} more timers running"));
    }
    if (app.pomodoro.state == pomodoro::PomodoroState::Running && pomodoro::counts_up(app.pomodoro, app.focus_style)) {
        // TRANSLATORS: the tray's tooltip while a flow counts up: the phase, and the minutes worked.
        lines.push_back(i18n::tr_plural(app.pomodoro.worked_secs / 60, "{label}, {n} min so far", "{label}, {n} min so far",
                                        fmt::arg("label", pomodoro::display_name(app.pomodoro.phase))));
    } else if (app.pomodoro.state == pomodoro::PomodoroState::Running) {
        lines.push_back(with_time_left(pomodoro::display_name(app.pomodoro.phase), app.pomodoro.remaining_secs));
    }
    if (const std::optional<alarms::NextAlarm> next = alarms::next_alarm(app.alarms, wall, &app.run.alarm_watch.rung)) {
        const model::Alarm& a = app.alarms[next->index];
        lines.push_back(i18n::tr_fmt("Next alarm {}",
                                     app.run.clock_format.time_of_day(static_cast<int>(a.hour), static_cast<int>(a.minute))));
    }
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

}  // namespace program
