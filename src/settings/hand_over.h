#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clocks/wall_time.h"
#include "model/alarm.h"
#include "model/lap.h"
#include "model/timer.h"
#include "pomodoro/records.h"
#include "settings/settings.h"

namespace settings {

// What a run of the program hands to the run that takes over from it in the same process, when
// the program executes itself anew without its window: everything the settings document keeps
// (the last save may not have reached the disk), and what lives only in memory, as plain values.
// The document's own writer and reader take it (members.h has its tables), with the same rules.

// An alarm that rings or is snoozed.
struct HandedRing {
    std::uint64_t alarm_id = 0;
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    std::string label;
    bool snoozed = false;
    double at = 0.0;  // input time: ringing since, or ringing again at
    std::int64_t snoozed_until = 0;
    std::string sound;
    std::uint32_t ring_minutes = model::kDefaultAlarmMinutes;
    std::uint32_t snooze_minutes = model::kDefaultAlarmMinutes;

    bool operator==(const HandedRing&) const = default;
};

// The latest local day an alarm rang for.
struct RungDay {
    std::uint64_t alarm_id = 0;
    std::int64_t day = 0;

    bool operator==(const RungDay&) const = default;
};

// The phase of the cycle that runs, as the focus history noted it.
struct HandedPhase {
    pomodoro::Activity activity = pomodoro::Activity::Work;
    pomodoro::Phase phase = pomodoro::Phase::Work;
    std::uint32_t planned_secs = 0;
    clocks::WallTime started;

    bool operator==(const HandedPhase&) const = default;
};

// A finished phase the history's file has not taken yet.
struct HandedRow {
    pomodoro::Activity activity = pomodoro::Activity::Work;
    pomodoro::Phase phase = pomodoro::Phase::Work;
    std::int64_t started = 0;
    std::int64_t ended = 0;
    std::string local_date;
    std::uint32_t planned_secs = 0;
    std::uint32_t ran_secs = 0;
    bool skipped = false;

    bool operator==(const HandedRow&) const = default;
};

// A caller of the door, with what it said so far and what it is still to get.
struct HandedCaller {
    std::int32_t fd = -1;
    std::string heard;
    std::string unsent;
    std::string last_line;
    bool answered = false;  // it only gets what is unsent

    bool operator==(const HandedCaller&) const = default;
};

// Another program's media player paused for the user's focus: its well-known name, and the unique
// name of the connection it had then.
struct HandedPlayer {
    std::string name;
    std::string owner;

    bool operator==(const HandedPlayer&) const = default;
};

// A failure already told on standard error, and why.
struct ToldFailure {
    std::string what;
    std::string why;

    bool operator==(const ToldFailure&) const = default;
};

struct HandOver {
    Settings settings;
    // The input time: the boot clock's reading at which it was 0, and the clocks' state on it.
    double clock_origin = 0.0;
    double last_frame_time = 0.0;
    double tick_accumulator = 0.0;
    double last_save_time = 0.0;
    // The stopwatch.
    bool stopwatch_running = false;
    double stopwatch_elapsed = 0.0;
    std::vector<model::Lap> laps;
    // The alarms as they ring.
    std::optional<clocks::WallTime> last_wall;
    std::vector<RungDay> rung;
    std::vector<HandedRing> rings;
    std::vector<HandedRing> snoozes_to_tell;  // snoozed in the last frame, for the next to tell
    // The focus history.
    std::optional<HandedPhase> running_phase;
    std::vector<HandedRow> unwritten_phases;
    // What the Timers and Alarms tabs keep between openings of the window.
    std::string timer_search;
    model::TimerFilter timer_filter = model::TimerFilter::All;
    std::string new_timer_label;
    std::uint32_t new_timer_hours = 0;
    std::uint32_t new_timer_minutes = 5;
    std::uint32_t new_timer_seconds = 0;
    std::string new_timer_sound;
    std::string new_alarm_label;
    std::uint32_t new_alarm_hour = 7;
    std::uint32_t new_alarm_minute = 30;
    model::Days new_alarm_days{};
    std::string new_alarm_sound;
    std::uint32_t new_alarm_snooze_minutes = model::kDefaultAlarmMinutes;
    std::uint32_t new_alarm_ring_minutes = model::kDefaultAlarmMinutes;
    // The desktop's help with the user's focus as the clock step last asked for it.
    bool focus_players_paused = false;
    bool focus_quiet = false;
    std::optional<bool> quiet_available;
    // The process's own: the quit signals' descriptor, the door's callers, the notifications shown
    // with buttons and the players paused from the bus connection that goes, the failures told.
    std::int32_t quit_fd = -1;
    std::vector<HandedCaller> callers;
    std::vector<std::uint32_t> notifications;
    std::vector<HandedPlayer> paused_players;
    std::vector<ToldFailure> told;

    bool operator==(const HandOver&) const = default;
};

// The text of a hand-over, and the hand-over of a text: nullopt when any rule rejects it.
std::string write_hand_over(const HandOver& handed);
std::optional<HandOver> read_hand_over(std::string&& text);

// A hand-over larger than this is not read.
inline constexpr std::size_t kMaxHandOver = std::size_t{320} << 20;

}  // namespace settings
