#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "clocks/wall_time.h"
#include "pomodoro/records.h"
#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The content of the "Pomodoro settings" window: the focus style, durations and rounds of the
// current activity, auto-start, pausing other players and quiet during work, volume, mute, alarm volume, scene, the activity chain, running in the background and
// start at login. `edited` and `config` are the activity
// and its durations as they stood when the frame's content began (the switcher may have changed
// the activity since). Edits are applied after the whole content is laid out.
void show_pomodoro_settings(record::VesperlyApp& app, kit::Ui& ui, pomodoro::Activity edited,
                            const pomodoro::PomodoroConfig& config);

namespace settings_window {

// What the window's controls asked for in one frame.
struct Edits {
    pomodoro::Activity edited = pomodoro::Activity::Work;  // whose durations the steppers show
    std::uint32_t work_minutes = 0;
    std::uint32_t break_minutes = 0;
    std::uint32_t long_minutes = 0;
    std::uint32_t rounds = 0;
    pomodoro::FocusStyle focus_style = pomodoro::FocusStyle::Pomodoro;
    bool autostart = false;
    bool pause_players = false;
    bool quiet_notifications = false;
    float volume = 0.0f;
    bool muted = false;
    float alarm_volume = 0.0f;
    bool run_in_background = false;
    bool start_at_login = false;
    std::optional<std::size_t> move_up;
    std::optional<std::size_t> move_down;
    std::optional<std::size_t> remove;
    std::optional<pomodoro::Activity> add;
};

// The working values of a frame, before any control is used.
Edits start_edits(const record::VesperlyApp& app, pomodoro::Activity edited, const pomodoro::PomodoroConfig& config);

// Applies a frame's edits in their fixed order: chain moves, removal, addition, a return to the
// chain's first activity when the current one has left it (which ends the current phase at wall
// time `now`), the focus style (the cycle carried over to it), durations, then auto-start, the two
// focus switches, volume, mute, alarm volume, running in the background,
// and a change of start at login (which the shell carries out).
void apply(record::VesperlyApp& app, const Edits& edits, clocks::WallTime now);

}  // namespace settings_window

}  // namespace ui
