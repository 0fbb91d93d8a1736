#include "app/app.h"

#include <algorithm>
#include <utility>

namespace app {

namespace {
std::vector<model::Timer> paused_copy(const std::vector<model::Timer>& timers) {
    std::vector<model::Timer> copy = timers;
    for (model::Timer& t : copy) {
        if (t.state == model::TimerState::Running) t.state = model::TimerState::Paused;
    }
    return copy;
}

float clamped_volume(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }
}  // namespace

VesperlyApp::VesperlyApp(const settings::Settings& loaded, Saver saver)
    : alarms(loaded.alarms),
      next_alarm_id(loaded.next_alarm_id),
      timers(paused_copy(loaded.timers)),
      next_timer_id(loaded.next_timer_id),
      pomodoro(loaded.pomodoro),
      pomodoro_configs(loaded.pomodoro_configs),
      pomodoro_autostart(loaded.pomodoro_autostart),
      pomodoro_chain(loaded.pomodoro_chain),
      active_tab(loaded.active_tab),
      audio(clamped_volume(loaded.audio_volume), loaded.audio_muted),
      last_saved(loaded),
      saver_(std::move(saver)) {}

settings::Settings VesperlyApp::current_settings() const {
    settings::Settings s;
    s.active_tab = active_tab;
    s.alarms = alarms;
    s.next_alarm_id = next_alarm_id;
    s.timers = timers;
    s.next_timer_id = next_timer_id;
    s.pomodoro = pomodoro;
    s.pomodoro_configs = pomodoro_configs;
    s.pomodoro_autostart = pomodoro_autostart;
    s.pomodoro_chain = pomodoro_chain;
    s.audio_volume = audio.audio_volume;
    s.audio_muted = audio.audio_muted;
    return s;
}

void VesperlyApp::on_exit() {
    if (saver_) saver_(current_settings());
}

void VesperlyApp::autosave(double now) {
    settings::Settings current = current_settings();
    const bool changed = !last_saved.has_value() || current != *last_saved;
    if (!changed || !(save_now || now - last_save_time >= 5.0)) return;
    if (saver_) saver_(current);
    last_saved = std::move(current);
    last_save_time = now;
    save_now = false;
}

}  // namespace app
