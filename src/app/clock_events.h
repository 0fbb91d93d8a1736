#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "alarms/bell.h"
#include "pomodoro/engine.h"

namespace program {

struct FinishedTimer {
    std::uint64_t id = 0;
    std::string label;
    std::string sound;  // the timer's choice of sound
};

// A pomodoro phase that ran out, and the one loaded after it, for its notification.
struct EndedPhase {
    pomodoro::Activity activity = pomodoro::Activity::Work;
    pomodoro::Phase phase = pomodoro::Phase::Work;  // the phase that ran out
    std::uint32_t secs = 0;                         // its length
    pomodoro::Phase next = pomodoro::Phase::ShortBreak;
    std::uint32_t next_secs = 0;
    bool next_waits = false;  // auto-start is off: the next phase waits for Start
};

// What one clock step brought about, as plain values: what the alerts announce and what the
// autosave has to know.
struct ClockEvents {
    std::uint32_t whole_seconds = 0;             // taken out for the timers and the pomodoro
    std::optional<pomodoro::Chime> phase_end;    // a pomodoro phase ran out, with its chime
    std::optional<pomodoro::Pomodoro> ended_cycle;  // the cycle as it stood before that phase ran out
    std::optional<EndedPhase> ended_phase;          // what ran out, and what comes next
    std::vector<FinishedTimer> finished_timers;  // the timers that reached zero, in list order
    std::vector<alarms::Ring> rings_started;     // new rings, and snoozes that ended, in order
    std::vector<alarms::Ring> rings_missed;      // alarms the clock jumped over (a long suspend)
    std::vector<alarms::Ring> rings_snoozed;     // snoozed since the last step, with when they ring again
    bool ringing_began = false;                  // no alarm rang before the step, one does after it
    bool ringing_ended = false;                  // alarms rang before the step, none does after it
    bool alarm_switched_off = false;             // a one-time alarm rang and turned itself off
};

}  // namespace program
