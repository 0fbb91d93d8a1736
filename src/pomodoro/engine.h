#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pomodoro/records.h"

namespace pomodoro {

// The tone that marks the end of a phase.
enum class Chime : std::uint8_t { WorkEnd, BreakEnd };

// The rules of the cycle. They work on the application's `pomodoro`, `pomodoro_configs` and
// `pomodoro_autostart`; "the configuration" is the entry of the cycle's activity.

// Counts a running phase down by n whole seconds. When it reaches 0 the phase ends (seconds
// beyond its end are dropped, at most one phase ends per call) and the chime is returned.
std::optional<Chime> advance(Pomodoro& p, const Configs& configs, bool autostart, std::uint32_t n);

// Ends the current phase: a break is followed by work; work counts in `completed` and is
// followed by a long break every `rounds`-th time, else a short one. The new phase is loaded
// in full and runs at once with auto-start, else waits Idle. Returns WorkEnd when work ended.
Chime finish_phase(Pomodoro& p, const Configs& configs, bool autostart);

// Pauses a running phase; otherwise runs it, loading its full duration when nothing remains.
void start_pause(Pomodoro& p, const Configs& configs);

// Ends the current phase in any state, without a chime.
void skip_phase(Pomodoro& p, const Configs& configs, bool autostart);

// Back to an Idle work phase of full length with nothing completed; activity and scene stay.
void reset_cycle(Pomodoro& p, const Configs& configs);

// Switches to activity `a` (also when it is the current one): an Idle work phase of full
// length, nothing completed, the activity's default scene.
void select_activity(Pomodoro& p, const Configs& configs, Activity a);

// Share of the current phase already run, 0..1, against the configured duration (1 s for a
// 0-second phase).
float phase_progress(const Pomodoro& p, const Configs& configs);

// "Pomodoro {completed} · Round {round}/{rounds}".
std::string round_text(const Pomodoro& p, const Configs& configs);

// Stores new durations for `edited`. When they change the current activity's durations while
// the phase is Idle, the phase is reloaded with its new length; a running or paused phase
// keeps its remaining time. Durations equal to the stored ones change nothing.
void apply_durations(Pomodoro& p, Configs& configs, Activity edited, const PomodoroConfig& durations);

}  // namespace pomodoro
