#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "engine/stopwatch.h"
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
    engine::Stopwatch stopwatch;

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

    // The clock step of a frame: timers, pomodoro (with its chime) and stopwatch.
    void tick_clocks(double now);

private:
    void autosave(double now);

    Saver saver_;
};

}  // namespace app
