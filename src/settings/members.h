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

// The objects of the document: the types that have a table.
template <typename T>
concept Record = requires { of(std::type_identity<T>{}); };

}  // namespace settings::members
