#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pomodoro/records.h"

namespace pomodoro {

// The tone that marks the end of a phase.
enum class Chime : std::uint8_t { WorkEnd, BreakEnd };

// The rules of the cycle. They work on the application's `pomodoro`, `pomodoro_configs`,
// `pomodoro_autostart` and `focus_style`; "the configuration" is the entry of the cycle's activity.
//
// In the Pomodoro style every phase counts down its configured length. In the Flowtime style a
// work phase is a flow: it counts up from 0 in `worked_secs` and never ends by itself; ending it
// earns a break of a fifth of the time worked (a third for a long break), which counts down as
// any break does while `worked_secs` keeps the flow it was earned by.

// Whether a work phase is running (not paused, not waiting to be started), in either style.
bool work_runs(const Pomodoro& p);

// Whether the cycle's current phase counts up (a flow) rather than down.
bool counts_up(const Pomodoro& p, FocusStyle style);

// The seconds the clock shows: the time worked in a flow, else what is left of the phase.
std::uint32_t shown_secs(const Pomodoro& p, FocusStyle style);

// The full length of the current phase: its configured length; in Flowtime, the break its flow
// earned, and for a flow the time worked so far.
std::uint32_t planned_secs(const Pomodoro& p, const Configs& configs, FocusStyle style);

// The break a flow of `worked` seconds earns: a fifth of it (a third for a long break), rounded up
// to whole minutes, at least one minute.
std::uint32_t flow_break_secs(std::uint32_t worked, Phase break_phase);

// Moves a running phase on by n whole seconds. A countdown that reaches 0 ends its phase (seconds
// beyond its end are dropped, at most one phase ends per call) and the chime is returned; a flow
// adds the n seconds to the time worked.
std::optional<Chime> advance(Pomodoro& p, const Configs& configs, bool autostart, std::uint32_t n,
                             FocusStyle style = FocusStyle::Pomodoro);

// Ends the current phase: a break is followed by work; work counts in `completed` and is
// followed by a long break every `rounds`-th time, else a short one. The new phase is loaded
// in full and runs at once with auto-start, else waits Idle. Returns WorkEnd when work ended.
Chime finish_phase(Pomodoro& p, const Configs& configs, bool autostart, FocusStyle style = FocusStyle::Pomodoro);

// Pauses a running phase; otherwise runs it, loading a countdown's full duration when nothing
// remains.
void start_pause(Pomodoro& p, const Configs& configs, FocusStyle style = FocusStyle::Pomodoro);

// Ends the current phase in any state, without a chime.
void skip_phase(Pomodoro& p, const Configs& configs, bool autostart, FocusStyle style = FocusStyle::Pomodoro);

// Back to an Idle work phase of full length (a flow at 0) with nothing completed; activity and
// scene stay.
void reset_cycle(Pomodoro& p, const Configs& configs, FocusStyle style = FocusStyle::Pomodoro);

// Switches to activity `a` (also when it is the current one): an Idle work phase of full
// length, nothing completed, the activity's default scene.
void select_activity(Pomodoro& p, const Configs& configs, Activity a, FocusStyle style = FocusStyle::Pomodoro);

// The cycle carried over from style `from` to style `to`. A break keeps what is left of it. An
// Idle work phase is loaded afresh; a work phase under way keeps the time already worked: a
// countdown becomes a flow that has run as long, and a flow becomes a countdown with the rest of
// the configured length left (at least a second, so that a flow longer than the work phase ends
// at the next second).
void change_style(Pomodoro& p, const Configs& configs, FocusStyle from, FocusStyle to);

// Share of the current phase already run, 0..1, against its planned length (1 s for a 0-second
// phase). A flow has no end: it shows the share of the current minute, turning once a
// minute.
float phase_progress(const Pomodoro& p, const Configs& configs, FocusStyle style = FocusStyle::Pomodoro);

// "Pomodoro {completed} · Round {round}/{rounds}".
std::string round_text(const Pomodoro& p, const Configs& configs);

// Stores new durations for `edited`. When they change the current activity's durations while
// the phase is an Idle countdown, the phase is reloaded with its new length; a running or paused
// phase keeps its remaining time, and a flow's breaks follow the time worked, not the durations.
// Durations equal to the stored ones change nothing.
void apply_durations(Pomodoro& p, Configs& configs, Activity edited, const PomodoroConfig& durations,
                     FocusStyle style = FocusStyle::Pomodoro);

}  // namespace pomodoro
