#pragma once

// The members of each object of the settings document: their names in written order, the fields
// that hold them and which of them a reader requires. The writer and the reader both follow these
// tables, so the two cannot disagree about a name or the order.

#include <array>
#include <bitset>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "model/alarm.h"
#include "model/timer.h"
#include "pomodoro/records.h"
#include "settings/hand_over.h"
#include "settings/settings.h"

namespace settings::members {

template <typename Record, typename... Fields>
struct Table {
    static constexpr std::size_t kCount = sizeof...(Fields);
    std::array<std::string_view, kCount> names;
    std::bitset<kCount> required;  // bit i: member i
    std::tuple<Fields Record::*...> fields;
};

template <typename Record, typename... Fields>
constexpr Table<Record, Fields...> table(std::array<std::string_view, sizeof...(Fields)> names,
                                         unsigned long long required, Fields Record::*... fields) {
    return {names, required, {fields...}};
}

// Calls `visit` with the field pointer of member `index`; false when there is no such member.
template <typename Record, typename... Fields, typename Visit>
bool visit_field(const Table<Record, Fields...>& t, std::size_t index, Visit&& visit) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        bool result = false;
        (void)((index == I && (result = visit(std::get<I>(t.fields)), true)) || ...);
        return result;
    }(std::index_sequence_for<Fields...>{});
}

// Calls `visit` with the name and field pointer of every member, in written order.
template <typename Record, typename... Fields, typename Visit>
void for_each_field(const Table<Record, Fields...>& t, Visit&& visit) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (visit(t.names[I], std::get<I>(t.fields)), ...);
    }(std::index_sequence_for<Fields...>{});
}

constexpr auto of(std::type_identity<Settings>) {
    // Only `active_tab` is required; a missing member keeps its default.
    return table({"active_tab", "alarms", "next_alarm_id", "timers", "next_timer_id", "pomodoro", "pomodoro_configs",
                  "pomodoro_autostart", "pomodoro_chain", "audio_volume", "audio_muted", "alarm_volume",
                  "run_in_background", "background_notice_shown", "focus_style", "pause_players",
                  "quiet_notifications", "restore_banners", "scene_animation"},
                 0b1, &Settings::active_tab, &Settings::alarms, &Settings::next_alarm_id, &Settings::timers,
                 &Settings::next_timer_id, &Settings::pomodoro, &Settings::pomodoro_configs,
                 &Settings::pomodoro_autostart, &Settings::pomodoro_chain, &Settings::audio_volume,
                 &Settings::audio_muted, &Settings::alarm_volume, &Settings::run_in_background,
                 &Settings::background_notice_shown, &Settings::focus_style, &Settings::pause_players,
                 &Settings::quiet_notifications, &Settings::restore_banners, &Settings::scene_animation);
}

constexpr auto of(std::type_identity<model::Alarm>) {
    using model::Alarm;
    // The sound and the two lengths may be missing.
    return table({"id", "hour", "minute", "days", "enabled", "label", "vibrate", "sound", "snooze_minutes",
                  "ring_minutes"},
                 0b0001111111, &Alarm::id, &Alarm::hour, &Alarm::minute, &Alarm::days, &Alarm::enabled, &Alarm::label,
                 &Alarm::vibrate, &Alarm::sound, &Alarm::snooze_minutes, &Alarm::ring_minutes);
}

constexpr auto of(std::type_identity<model::Timer>) {
    using model::Timer;
    // The sound may be missing.
    return table({"id", "label", "total_secs", "remaining_secs", "state", "created_at", "sound"}, 0b0111111,
                 &Timer::id, &Timer::label, &Timer::total_secs, &Timer::remaining_secs, &Timer::state,
                 &Timer::created_at, &Timer::sound);
}

constexpr auto of(std::type_identity<pomodoro::Pomodoro>) {
    using pomodoro::Pomodoro;
    // `scene` and `worked_secs` may be missing.
    return table({"activity", "phase", "state", "remaining_secs", "completed", "scene", "worked_secs"}, 0b0011111,
                 &Pomodoro::activity, &Pomodoro::phase, &Pomodoro::state, &Pomodoro::remaining_secs,
                 &Pomodoro::completed, &Pomodoro::scene, &Pomodoro::worked_secs);
}

constexpr auto of(std::type_identity<pomodoro::PomodoroConfig>) {
    using pomodoro::PomodoroConfig;
    return table({"work_secs", "short_break_secs", "long_break_secs", "rounds_before_long"}, 0b1111,
                 &PomodoroConfig::work_secs, &PomodoroConfig::short_break_secs, &PomodoroConfig::long_break_secs,
                 &PomodoroConfig::rounds_before_long);
}

// The objects of a hand-over (hand_over.h): every member is required.

constexpr auto of(std::type_identity<model::Lap>) {
    return table({"split_secs", "elapsed_secs"}, 0b11, &model::Lap::split_secs, &model::Lap::elapsed_secs);
}

constexpr auto of(std::type_identity<clocks::WallTime>) {
    return table({"unix_secs", "local_secs"}, 0b11, &clocks::WallTime::unix_secs, &clocks::WallTime::local_secs);
}

constexpr auto of(std::type_identity<HandedRing>) {
    return table({"alarm_id", "hour", "minute", "label", "snoozed", "at", "snoozed_until", "sound", "ring_minutes",
                  "snooze_minutes"},
                 0b1111111111, &HandedRing::alarm_id, &HandedRing::hour, &HandedRing::minute, &HandedRing::label,
                 &HandedRing::snoozed, &HandedRing::at, &HandedRing::snoozed_until, &HandedRing::sound,
                 &HandedRing::ring_minutes, &HandedRing::snooze_minutes);
}

constexpr auto of(std::type_identity<RungDay>) {
    return table({"alarm_id", "day"}, 0b11, &RungDay::alarm_id, &RungDay::day);
}

constexpr auto of(std::type_identity<HandedPhase>) {
    return table({"activity", "phase", "planned_secs", "started"}, 0b1111, &HandedPhase::activity,
                 &HandedPhase::phase, &HandedPhase::planned_secs, &HandedPhase::started);
}

constexpr auto of(std::type_identity<HandedRow>) {
    return table({"activity", "phase", "started", "ended", "local_date", "planned_secs", "ran_secs", "skipped"},
                 0b11111111, &HandedRow::activity, &HandedRow::phase, &HandedRow::started, &HandedRow::ended,
                 &HandedRow::local_date, &HandedRow::planned_secs, &HandedRow::ran_secs, &HandedRow::skipped);
}

constexpr auto of(std::type_identity<HandedCaller>) {
    return table({"fd", "heard", "unsent", "last_line", "answered"}, 0b11111, &HandedCaller::fd,
                 &HandedCaller::heard, &HandedCaller::unsent, &HandedCaller::last_line, &HandedCaller::answered);
}

constexpr auto of(std::type_identity<HandedPlayer>) {
    return table({"name", "owner"}, 0b11, &HandedPlayer::name, &HandedPlayer::owner);
}

constexpr auto of(std::type_identity<ToldFailure>) {
    return table({"what", "why"}, 0b11, &ToldFailure::what, &ToldFailure::why);
}

constexpr auto of(std::type_identity<HandOver>) {
    return table({"settings", "clock_origin", "last_frame_time", "tick_accumulator", "last_save_time",
                  "stopwatch_running", "stopwatch_elapsed", "laps", "last_wall", "rung", "rings", "snoozes_to_tell",
                  "running_phase",
                  "unwritten_phases", "timer_search", "timer_filter", "new_timer_label", "new_timer_hours",
                  "new_timer_minutes", "new_timer_seconds", "new_timer_sound", "new_alarm_label", "new_alarm_hour",
                  "new_alarm_minute", "new_alarm_days", "new_alarm_sound", "new_alarm_snooze_minutes",
                  "new_alarm_ring_minutes", "focus_players_paused", "focus_quiet", "quiet_available", "quit_fd",
                  "callers", "notifications", "paused_players", "told"},
                 (1ull << 36) - 1, &HandOver::settings, &HandOver::clock_origin, &HandOver::last_frame_time,
                 &HandOver::tick_accumulator, &HandOver::last_save_time, &HandOver::stopwatch_running,
                 &HandOver::stopwatch_elapsed, &HandOver::laps, &HandOver::last_wall, &HandOver::rung,
                 &HandOver::rings, &HandOver::snoozes_to_tell, &HandOver::running_phase, &HandOver::unwritten_phases, &HandOver::timer_search,
                 &HandOver::timer_filter, &HandOver::new_timer_label, &HandOver::new_timer_hours,
                 &HandOver::new_timer_minutes, &HandOver::new_timer_seconds, &HandOver::new_timer_sound,
                 &HandOver::new_alarm_label, &HandOver::new_alarm_hour, &HandOver::new_alarm_minute,
                 &HandOver::new_alarm_days, &HandOver::new_alarm_sound, &HandOver::new_alarm_snooze_minutes,
                 &HandOver::new_alarm_ring_minutes, &HandOver::focus_players_paused, &HandOver::focus_quiet,
                 &HandOver::quiet_available, &HandOver::quit_fd, &HandOver::callers, &HandOver::notifications, &HandOver::paused_players,
                 &HandOver::told);
}

// The objects of the document: the types that have a table.
template <typename T>
concept Record = requires { of(std::type_identity<T>{}); };

}  // namespace settings::members
