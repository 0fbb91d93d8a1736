#pragma once

#include <cstdint>
#include <vector>

#include "model/alarm.h"
#include "model/timer.h"
#include "pomodoro/records.h"

namespace settings {

// Everything the program persists, as one value. Members are in the document's written order.
struct Settings {
    std::uint64_t active_tab = 0;
    std::vector<model::Alarm> alarms;
    std::uint64_t next_alarm_id = 1;
    std::vector<model::Timer> timers;
    std::uint64_t next_timer_id = 1;
    pomodoro::Pomodoro pomodoro;
    pomodoro::Configs pomodoro_configs = pomodoro::default_configs();
    bool pomodoro_autostart = false;
    pomodoro::Chain pomodoro_chain = pomodoro::default_chain();
    float audio_volume = 0.8f;
    bool audio_muted = false;                // the pomodoro's music, chimes and scene sounds only
    float alarm_volume = 1.0f;               // alarms and finished timers, which Mute leaves alone
    bool run_in_background = true;           // closing the window keeps what is pending going
    bool background_notice_shown = false;    // the notification that says so came once
    pomodoro::FocusStyle focus_style = pomodoro::FocusStyle::Pomodoro;
    bool pause_players = false;        // other media players pause while a work phase runs
    bool quiet_notifications = false;  // other programs' notifications are held while a work phase runs
    bool restore_banners = false;      // GNOME's banners were turned off for work: turn them on again
    pomodoro::SceneAnimation scene_animation = pomodoro::SceneAnimation::Always;

    bool operator==(const Settings&) const = default;
};

}  // namespace settings
