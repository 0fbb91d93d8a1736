#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "launch/arguments.h"
#include "model/timer.h"
#include "pomodoro/records.h"

namespace launch {

// What the running program tells `vesperly status`: the pomodoro, the countdowns under way and the
// next alarm, as plain values taken from the record.
struct Status {
    struct Countdown {
        std::string label;
        model::TimerState state = model::TimerState::Running;  // Running or Paused
        std::uint32_t remaining_secs = 0;

        bool operator==(const Countdown&) const = default;
    };

    pomodoro::Activity activity = pomodoro::Activity::Work;
    pomodoro::Phase phase = pomodoro::Phase::Work;
    pomodoro::PomodoroState state = pomodoro::PomodoroState::Idle;
    std::uint32_t remaining_secs = 0;  // of an idle cycle: what its next start loads
    std::optional<std::uint32_t> worked_secs;  // a flow (Flowtime's work phase): the time worked so far
    std::vector<Countdown> timers;     // running, then paused, each soonest first; at most kMaxTimers
    std::optional<std::int64_t> next_alarm;  // the local time (WallTime::local_secs) of its minute

    bool operator==(const Status&) const = default;
};

// A status names this many countdowns at most: a status bar has no room for more, and the answer
// stays small whatever the list holds.
inline constexpr std::size_t kMaxTimers = 50;

// The line for people: "Work 24:13 (Reading) · Tea 4:59 · Pasta 10:00 paused · next alarm Fri 07:30".
std::string status_line(const Status& status);

// One JSON object on one line, keys always present:
// {"pomodoro":{"activity","phase","state","remaining_secs"},"timers":[{"label","state",
// "remaining_secs"}],"next_alarm":"YYYY-MM-DDTHH:MM" or null}. Names are lower case with underscores
// ("deep_work", "short_break", "running").
std::string status_json(const Status& status);

// One object for a status bar (waybar's custom module): "text" the pomodoro (and the countdown that
// ends first), "tooltip" everything, one part a line, "class" the cycle's state and phase. Texts are
// escaped for Pango markup, which waybar reads them as.
std::string waybar_json(const Status& status);

// The status in each form, as the door hands it out.
struct StatusTexts {
    std::string line;
    std::string json;
    std::string waybar;

    const std::string& in(StatusForm form) const;
    bool operator==(const StatusTexts&) const = default;
};
StatusTexts status_texts(const Status& status);

// "M:SS" below an hour, "H:MM:SS" from an hour on.
std::string clock_text(std::uint32_t secs);

}  // namespace launch
