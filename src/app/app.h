#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "alarms/bell.h"
#include "app/platform.h"
#include "audio/audio.h"
#include "clocks/stopwatch.h"
#include "model/alarm.h"
#include "model/timer.h"
#include "pomodoro/records.h"
#include "settings/settings.h"

namespace ui::kit {
class Ui;
}

namespace app {

// Which dialog is open; only one at a time.
enum Dialog : std::uint8_t { kNoDialog = 0, kCreditsDialog = 1, kSettingsDialog = 2, kNewTimerDialog = 3, kNewAlarmDialog = 4 };

// Tabs by their value of active_tab; any other value shows the Stopwatch.
enum Tab : std::uint64_t { kPomodoroTab = 0, kTimersTab = 1, kAlarmsTab = 2, kStopwatchTab = 3 };

// The one object that owns all state of the running program. The window shell builds it from the
// loaded settings, calls ui() once per frame and on_exit() once at the end.
class VesperlyApp {
public:
    // Where the settings document goes; the shell writes beside the executable, tests elsewhere.
    using Saver = std::function<void(const settings::Settings&)>;

    VesperlyApp(const settings::Settings& loaded, Saver saver);

    // One frame: clocks, sound upkeep, layout, autosave, next-frame request.
    void ui(ui::kit::Ui& ui);
    // The last write of the settings document, unconditionally.
    void on_exit();
    // The persisted part of the record, as a fresh value.
    settings::Settings current_settings() const;
    // Whether the persisted part of the record differs from `saved` (that is, whether
    // current_settings() != saved), found in place, without making a copy of the record.
    bool differs_from(const settings::Settings& saved) const { return differs_from(saved, true); }

    // Persisted.
    std::vector<model::Alarm> alarms;
    std::uint64_t next_alarm_id = 1;
    std::vector<model::Timer> timers;
    std::uint64_t next_timer_id = 1;
    pomodoro::Pomodoro pomodoro;
    pomodoro::Configs pomodoro_configs = pomodoro::default_configs();
    bool pomodoro_autostart = false;
    pomodoro::Chain pomodoro_chain;
    std::uint64_t active_tab = 0;
    audio::Audio audio;  // also holds the persisted volume and mute

    // Frame-cycle bookkeeping.
    std::optional<settings::Settings> last_saved;
    double last_save_time = 0.0;
    bool save_now = false;
    double last_frame_time = 0.0;
    double tick_accumulator = 0.0;
    std::uint8_t open_dialog = kNoDialog;

    // Stopwatch (not persisted).
    clocks::Stopwatch stopwatch;

    // Alarms as they ring (not persisted): the last wall-clock reading, the days already rung,
    // the alarms ringing or snoozed.
    alarms::AlarmWatch alarm_watch;

    // Scratch state of the views (not persisted).
    std::string timer_search;
    model::TimerFilter timer_filter = model::TimerFilter::All;
    float timer_row_height = 248.0f;
    std::string new_timer_label;
    std::uint32_t new_timer_hours = 0;
    std::uint32_t new_timer_minutes = 5;
    std::uint32_t new_timer_seconds = 0;
    std::uint32_t new_alarm_hour = 7;
    std::uint32_t new_alarm_minute = 30;
    model::Days new_alarm_days{};
    float scene_tap_time = -10.0f;

    // The clock step of a frame: timers, pomodoro (with its chime) and stopwatch. Returns the
    // positions of the timers that finished in this step.
    std::vector<std::size_t> tick_clocks(double now);
    // The alerts of a frame, right after the clock step: the chime and a notification for each
    // timer that finished, alarms that are due by the wall clock (their window, sound, desktop
    // notification and a request for attention), snoozes that ended and rings that ran out.
    void ring_alerts(Platform& platform, double now, const std::vector<std::size_t>& finished_timers);
    // The ringing window's buttons: "Stop" silences every ringing alarm at once, "Snooze" lets
    // them ring again 10 minutes after `now`.
    void stop_alarms();
    void snooze_alarms(double now);

private:
    // Calls visit(member of the record, member of `s`) for each persisted member but the timers.
    template <class App, class S, class Visit>
    static void each_persisted_but_timers(App& app, S& s, Visit&& visit);
    bool differs_from(const settings::Settings& saved, bool with_timers) const;
    void autosave(double now);
    // Starts or stops the alarm's sound as alarms ring or fall silent.
    void sync_alarm_sound();

    Saver saver_;
    // The timers may have changed since the autosave last compared them: the clock step took
    // whole seconds out (counting running timers down).
    bool timers_due_ = true;
};

}  // namespace app
