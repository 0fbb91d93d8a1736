#include <imgui.h>

#include "app/app.h"
#include "audio/tones.h"
#include "engine/clock_step.h"
#include "labels/labels.h"
#include "pomodoro/engine.h"
#include "theme/visuals.h"
#include "ui/content.h"
#include "ui/credits.h"
#include "ui/kit/ui.h"
#include "ui/nav.h"
#include "ui/top_bar.h"

namespace app {

namespace kit = ui::kit;

namespace {
constexpr float kAddButtonSize = 64.0f;
}  // namespace

void VesperlyApp::tick_clocks(double now) {
    const engine::ClockStep step = engine::step_clock(last_frame_time, tick_accumulator, now);
    if (step.whole > 0) {
        if (!engine::count_down(timers, step.whole).empty()) save_now = true;
        const auto chime = pomodoro::advance(pomodoro, pomodoro_configs, pomodoro_autostart, step.whole);
        if (chime.has_value()) {
            audio.play_pcm(audio::synthesize(*chime == pomodoro::Chime::WorkEnd ? audio::Tone::WorkEnd
                                                                                : audio::Tone::BreakEnd));
        }
    }
    engine::advance_stopwatch(stopwatch, step.dt);
}

void VesperlyApp::ui(kit::Ui& ui) {
    theme::setup_visuals(ImGui::GetStyle());
    const labels::Labels labels;
    const double now = ui.time();

    tick_clocks(now);
    audio.device_check(now);
    audio.music_control(pomodoro.state == pomodoro::PomodoroState::Running, pomodoro.activity);

    ::ui::show_top_bar(*this, ui, labels);
    ::ui::show_nav(*this, ui, labels);
    ::ui::show_content(*this, ui, labels);

    if (open_dialog == kNoDialog && (active_tab == kTimersTab || active_tab == kAlarmsTab)) {
        const ImVec2 screen = ui.screen_size();
        auto area = ui.foreground_area("##add", ImVec2(screen.x - 20.0f - kAddButtonSize,
                                                       screen.y - 136.0f - kAddButtonSize));
        kit::ButtonStyle round;
        round.size = ImVec2(kAddButtonSize, kAddButtonSize);
        round.fill = kit::rgb(kit::palette::kAccent);
        round.text_color = kit::rgb(kit::palette::kWhite);
        round.text_size = 32.0f;
        round.radius = kAddButtonSize * 0.5f;
        if (ui.button("+", round)) open_dialog = active_tab == kTimersTab ? kNewTimerDialog : kNewAlarmDialog;
    }

    if (open_dialog == kCreditsDialog) {
        bool open = true;
        {
            auto window = ui.dialog("Credits", &open);
            ::ui::show_credits(*this, ui);
        }
        if (!open) open_dialog = kNoDialog;
    }

    autosave(now);
    ui.platform().request_repaint();
}

}  // namespace app
