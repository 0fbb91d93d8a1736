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

template <class App, class S, class Visit>
void VesperlyApp::each_persisted_but_timers(App& app, S& s, Visit&& visit) {
    visit(app.active_tab, s.active_tab);
    visit(app.next_alarm_id, s.next_alarm_id);
    visit(app.next_timer_id, s.next_timer_id);
    visit(app.pomodoro, s.pomodoro);
    visit(app.pomodoro_configs, s.pomodoro_configs);
    visit(app.pomodoro_autostart, s.pomodoro_autostart);
    visit(app.pomodoro_chain, s.pomodoro_chain);
    visit(app.audio.audio_volume, s.audio_volume);
    visit(app.audio.audio_muted, s.audio_muted);
    visit(app.alarms, s.alarms);
}

settings::Settings VesperlyApp::current_settings() const {
    settings::Settings s;
    each_persisted_but_timers(*this, s, [](const auto& mine, auto& theirs) { theirs = mine; });
    s.timers = timers;
    return s;
}

bool VesperlyApp::differs_from(const settings::Settings& saved, bool with_timers) const {
    bool differs = false;
    each_persisted_but_timers(*this, saved, [&differs](const auto& mine, const auto& theirs) {
        differs = differs || !(mine == theirs);
    });
    return differs || (with_timers && timers != saved.timers);
}

void VesperlyApp::on_exit() {
    if (saver_) saver_(current_settings());
}

// The record is compared with the last written document in place: a copy of a large document in
// every frame would cost more than everything else the frame does. The timers are the one part
// that grows large (a full comparison of 200 000 takes most of a millisecond), so they are
// compared only where they can have changed: when a view's timer action or a finished timer set
// save_now, and in the frames whose clock step counted them down. Anything else that changed them
// would still be seen at the next whole second.
void VesperlyApp::autosave(double now) {
    // Nothing may be written in this frame: no need to look for a change either.
    if (!save_now && now - last_save_time < 5.0) return;
    const bool with_timers = save_now || timers_due_;
    timers_due_ = false;
    if (last_saved.has_value() && !differs_from(*last_saved, with_timers)) return;
    settings::Settings current = current_settings();
    if (saver_) saver_(current);
    last_saved = std::move(current);
    last_save_time = now;
    save_now = false;
}

}  // namespace app
