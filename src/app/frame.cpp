#include <imgui.h>

#include <fmt/format.h>

#include "app/app.h"
#include "audio/tones.h"
#include "clocks/clock_step.h"
#include "clocks/stopwatch.h"
#include "labels/labels.h"
#include "pomodoro/engine.h"
#include "theme/visuals.h"
#include "timers/count_down.h"
#include "ui/alarm_ring.h"
#include "ui/content.h"
#include "ui/credits.h"
#include "ui/kit/ui.h"
#include "ui/nav.h"
#include "ui/top_bar.h"

namespace app {

namespace kit = ui::kit;

namespace {

constexpr float kAddButtonSize = 64.0f;

// The dialog of `open_dialog` is on screen: Credits on every tab, the others on their own tab.
bool dialog_shown(const VesperlyApp& app) {
    switch (app.open_dialog) {
        case kCreditsDialog: return true;
        case kSettingsDialog: return app.active_tab == kPomodoroTab;
        case kNewTimerDialog: return app.active_tab == kTimersTab;
        case kNewAlarmDialog: return app.active_tab == kAlarmsTab;
        default: return false;
    }
}

// The floating add button is shown (no dialog open, no alarm ringing, Timers or Alarms tab).
bool add_button_shown(const VesperlyApp& app) {
    const bool ringing = !alarms::ringing(app.alarm_watch).empty();
    return app.open_dialog == kNoDialog && !ringing && (app.active_tab == kTimersTab || app.active_tab == kAlarmsTab);
}

// What the add button and Ctrl+N open: the new item's editor of the tab shown.
void open_add_dialog(VesperlyApp& app) {
    app.open_dialog = app.active_tab == kTimersTab ? kNewTimerDialog : kNewAlarmDialog;
}

bool is_stopwatch_tab(std::uint64_t tab) { return tab != kPomodoroTab && tab != kTimersTab && tab != kAlarmsTab; }

// The keyboard shortcuts, before the views are laid out. Each does what its button does. None
// applies while a text field has the keyboard. While an alarm rings, Space and Escape are left to
// its window: Space activates its focused button, if any, and Escape does nothing (the window has
// no close button, and what it covers is no place for a key to act unseen).
void shortcuts(VesperlyApp& app, kit::Ui& ui) {
    if (ui.typing()) return;
    const bool ringing = !alarms::ringing(app.alarm_watch).empty();
    for (const KeyPress& press : ui.platform().key_presses()) {
        const bool plain = !press.ctrl && !press.alt && !press.shift;
        const bool ctrl = press.ctrl && !press.alt && !press.shift;
        const bool alt = press.alt && !press.ctrl && !press.shift;
        switch (press.key) {
            case Key::Space:
                // Space activates the item with the keyboard focus instead, when there is one.
                if (!plain || ringing || ui.activating()) break;
                if (app.active_tab == kPomodoroTab) pomodoro::start_pause(app.pomodoro, app.pomodoro_configs);
                if (is_stopwatch_tab(app.active_tab)) clocks::toggle_stopwatch(app.stopwatch);
                break;
            case Key::L:
                if (plain && is_stopwatch_tab(app.active_tab) && clocks::lap_enabled(app.stopwatch)) {
                    clocks::take_lap(app.stopwatch);
                }
                break;
            case Key::R:
                if (plain && is_stopwatch_tab(app.active_tab)) clocks::reset_stopwatch(app.stopwatch);
                break;
            case Key::N:
                if (ctrl && add_button_shown(app)) open_add_dialog(app);
                break;
            case Key::Escape:
                if (plain && !ringing && dialog_shown(app)) app.open_dialog = kNoDialog;
                break;
            case Key::Digit1: if (alt) app.active_tab = kPomodoroTab; break;
            case Key::Digit2: if (alt) app.active_tab = kTimersTab; break;
            case Key::Digit3: if (alt) app.active_tab = kAlarmsTab; break;
            case Key::Digit4: if (alt) app.active_tab = kStopwatchTab; break;
        }
    }
}

}  // namespace

std::vector<std::size_t> VesperlyApp::tick_clocks(double now) {
    const clocks::ClockStep step = clocks::step_clock(last_frame_time, tick_accumulator, now);
    std::vector<std::size_t> finished;
    if (step.whole > 0) {
        timers_due_ = true;
        finished = timers::count_down(timers, step.whole);
        if (!finished.empty()) save_now = true;
        const auto chime = pomodoro::advance(pomodoro, pomodoro_configs, pomodoro_autostart, step.whole);
        if (chime.has_value()) {
            audio.play_pcm(audio::synthesize(*chime == pomodoro::Chime::WorkEnd ? audio::Tone::WorkEnd
                                                                                : audio::Tone::BreakEnd));
        }
    }
    clocks::advance_stopwatch(stopwatch, step.dt);
    return finished;
}

void VesperlyApp::ring_alerts(Platform& platform, double now, const std::vector<std::size_t>& finished_timers) {
    if (!finished_timers.empty()) {
        audio.play_pcm(audio::synthesize(audio::Tone::TimerEnd));  // one chime, however many finished
        for (std::size_t i : finished_timers) {
            const std::string& label = timers[i].label;
            platform.notify(label.empty() ? std::string("Timer finished") : fmt::format("Timer finished: {}", label), "");
        }
    }

    const alarms::AlarmEvents events = alarms::watch_alarms(alarm_watch, alarms, platform.wall_time(), now);
    if (events.switched_off) save_now = true;
    for (const alarms::Ring& ring : events.started) {
        platform.notify(fmt::format("Alarm {:02}:{:02}", ring.hour, ring.minute), ring.label);
    }
    if (!events.started.empty()) platform.request_attention();
    sync_alarm_sound();
}

void VesperlyApp::stop_alarms() {
    alarms::stop_ringing(alarm_watch);
    sync_alarm_sound();
}

void VesperlyApp::snooze_alarms(double now) {
    alarms::snooze_ringing(alarm_watch, now);
    sync_alarm_sound();
}

void VesperlyApp::sync_alarm_sound() {
    const bool ringing = !alarms::ringing(alarm_watch).empty();
    if (ringing && !audio.alert_on()) audio.start_alert(audio::synthesize(audio::Tone::Alarm));
    if (!ringing && audio.alert_on()) audio.stop_alert();
}

void VesperlyApp::ui(kit::Ui& ui) {
    theme::setup_visuals(ImGui::GetStyle());
    const labels::Labels labels;
    const double now = ui.time();

    const std::vector<std::size_t> finished = tick_clocks(now);
    ring_alerts(ui.platform(), now, finished);
    audio.device_check(now);
    audio.music_control(pomodoro.state == pomodoro::PomodoroState::Running, pomodoro.activity);
    audio.alert_control();

    shortcuts(*this, ui);
    ::ui::show_top_bar(*this, ui, labels);
    ::ui::show_nav(*this, ui, labels);
    ::ui::show_content(*this, ui, labels);

    // The ringing window counts as an open dialog for the add button.
    if (add_button_shown(*this)) {
        const ImVec2 screen = ui.screen_size();
        auto area = ui.foreground_area("##add", ImVec2(screen.x - 20.0f - kAddButtonSize,
                                                       screen.y - 136.0f - kAddButtonSize));
        kit::ButtonStyle round;
        round.size = ImVec2(kAddButtonSize, kAddButtonSize);
        round.fill = kit::rgb(kit::palette::kAccent);
        round.text_color = kit::rgb(kit::palette::kWhite);
        round.text_size = 32.0f;
        round.radius = kAddButtonSize * 0.5f;
        if (ui.button("+", round)) open_add_dialog(*this);
    }

    if (open_dialog == kCreditsDialog) {
        bool open = true;
        {
            auto window = ui.dialog("Credits", &open);
            ::ui::show_credits(*this, ui);
        }
        if (!open) open_dialog = kNoDialog;
    }
    // On every tab, above whatever dialog is open (which stays open underneath).
    ::ui::show_alarm_ring(*this, ui);

    autosave(now);
    ui.platform().request_repaint();
}

}  // namespace app
