/*
 * Runs the pomodoro cycle as plain functions over a Pomodoro value that the caller owns, along
 * with the configurations and style. advance feeds elapsed seconds to a running phase and hands
 * over to finish_phase when a countdown reaches 0; skip_phase takes the same route at once. Two
 * counters carry the time: remaining_secs for countdowns and worked_secs for flows, the latter
 * also kept through a Flowtime break because the break's length is computed from it.
 */
#include "pomodoro/engine.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace pomodoro {

namespace {

constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();

// The configuration of an activity; a value outside the table (only possible through a cast)
// falls back on the first entry.
const PomodoroConfig& config_of(const Configs& configs, Activity a) {
    const std::size_t i = index(a);
    return i < configs.size() ? configs[i] : configs[0];
}

PomodoroState next_state(bool autostart) { return autostart ? PomodoroState::Running : PomodoroState::Idle; }

bool is_break(Phase phase) { return phase == Phase::ShortBreak || phase == Phase::LongBreak; }

// The break that follows the n-th completed work phase.
Phase break_after(std::uint32_t completed, const PomodoroConfig& config) {
    // With 4 rounds, completed 1 to 3 give short breaks and 4 a long one. rounds() is at least 1,
    // which keeps the remainder defined.
    return completed % rounds(config) == 0 ? Phase::LongBreak : Phase::ShortBreak;
}

// The countdown a phase starts with: the configured length, or in Flowtime the break the flow
// earned (a flow itself counts up from 0).
std::uint32_t loaded_secs(const PomodoroConfig& config, Phase phase, FocusStyle style, std::uint32_t worked) {
    if (style == FocusStyle::Pomodoro) return phase_secs(config, phase);
    return is_break(phase) ? flow_break_secs(worked, phase) : 0;
}

// The share of a flow a break of its phase lasts: a fifth, or a third for a long break.
std::uint64_t flow_share(Phase break_phase) { return break_phase == Phase::LongBreak ? 3 : 5; }

// An Idle work phase at its start, in the given style.
void load_work(Pomodoro& p, const Configs& configs, FocusStyle style) {
    p.phase = Phase::Work;
    p.remaining_secs = loaded_secs(config_of(configs, p.activity), Phase::Work, style, 0);
    p.worked_secs = 0;
}

// Seconds a countdown work phase has already run; one that is not running and has nothing loaded
// has not begun.
std::uint32_t counted_down(const Pomodoro& p, const PomodoroConfig& config) {
    if (p.remaining_secs == 0 && p.state != PomodoroState::Running) return 0;
    // More can remain than the configured length if the durations were shortened while the phase
    // was under way; taking the larger value keeps the subtraction from wrapping and yields 0.
    // Normally 1500 configured with 1200 left gives 300.
    const std::uint32_t planned = std::max(config.work_secs, p.remaining_secs);
    return planned - p.remaining_secs;
}

}  // namespace

bool work_runs(const Pomodoro& p) { return p.phase == Phase::Work && p.state == PomodoroState::Running; }

bool counts_up(const Pomodoro& p, FocusStyle style) { return style == FocusStyle::Flowtime && p.phase == Phase::Work; }

std::uint32_t shown_secs(const Pomodoro& p, FocusStyle style) {
    return counts_up(p, style) ? p.worked_secs : p.remaining_secs;
}

std::uint32_t planned_secs(const Pomodoro& p, const Configs& configs, FocusStyle style) {
    if (counts_up(p, style)) return p.worked_secs;
    return loaded_secs(config_of(configs, p.activity), p.phase, style, p.worked_secs);
}

std::uint32_t flow_break_secs(std::uint32_t worked, Phase break_phase) {
    const std::uint64_t share = flow_share(break_phase);
    // Divides by share * 60 rounding up, in 64 bits so the sum cannot overflow. For a short break,
    // 1500 s worked gives 1799 / 300 = 5 minutes and 1501 s gives 6; 0 s worked is lifted to 1
    // minute.
    const std::uint64_t minutes = std::max<std::uint64_t>((worked + share * 60 - 1) / (share * 60), 1);
    return static_cast<std::uint32_t>(minutes * 60);
}

Chime finish_phase(Pomodoro& p, const Configs& configs, bool autostart, FocusStyle style) {
    const PomodoroConfig& config = config_of(configs, p.activity);
    Chime chime = Chime::WorkEnd;
    if (is_break(p.phase)) {
        p.phase = Phase::Work;
        chime = Chime::BreakEnd;
    } else {
        // Stops at the maximum instead of wrapping to 0. The count must rise before break_after
        // reads it, as it includes the phase just ended.
        if (p.completed < kMax) ++p.completed;
        p.phase = break_after(p.completed, config);
    }
    // Must come before worked_secs is cleared, since a Flowtime break is sized from it.
    p.remaining_secs = loaded_secs(config, p.phase, style, p.worked_secs);
    if (p.phase == Phase::Work || style == FocusStyle::Pomodoro) p.worked_secs = 0;
    p.state = next_state(autostart);
    return chime;
}

std::optional<Chime> advance(Pomodoro& p, const Configs& configs, bool autostart, std::uint32_t n,
                             FocusStyle style) {
    if (p.state != PomodoroState::Running) return std::nullopt;
    if (counts_up(p, style)) {
        // Compares with kMax - n rather than adding first, so a long flow saturates instead of
        // wrapping.
        p.worked_secs = p.worked_secs < kMax - n ? p.worked_secs + n : kMax;
        return std::nullopt;
    }
    // A phase started with a configured length of 0 has nothing left here and ends on this call.
    p.remaining_secs = p.remaining_secs > n ? p.remaining_secs - n : 0;
    if (p.remaining_secs > 0) return std::nullopt;
    return finish_phase(p, configs, autostart, style);
}

void start_pause(Pomodoro& p, const Configs& configs, FocusStyle style) {
    if (p.state == PomodoroState::Running) {
        p.state = PomodoroState::Paused;
        return;
    }
    // A flow is excluded because it has 0 remaining by nature; its worked_secs simply goes on from
    // where it was paused.
    if (p.remaining_secs == 0 && !counts_up(p, style)) {
        p.remaining_secs = loaded_secs(config_of(configs, p.activity), p.phase, style, p.worked_secs);
    }
    p.state = PomodoroState::Running;
}

void skip_phase(Pomodoro& p, const Configs& configs, bool autostart, FocusStyle style) {
    // Work skipped while Idle or Paused still counts in completed, as finish_phase does not look
    // at the state.
    finish_phase(p, configs, autostart, style);
}

void reset_cycle(Pomodoro& p, const Configs& configs, FocusStyle style) {
    load_work(p, configs, style);
    p.state = PomodoroState::Idle;
    p.completed = 0;
}

void select_activity(Pomodoro& p, const Configs& configs, Activity a, FocusStyle style) {
    p.activity = a;
    // The activity has to be set first, because the reset loads the work length of p.activity.
    reset_cycle(p, configs, style);
    p.scene = default_scene(a);
}

void change_style(Pomodoro& p, const Configs& configs, FocusStyle from, FocusStyle to) {
    if (from == to) return;
    if (is_break(p.phase)) {
        // As if a flow had earned what is left of the break.
        const std::uint64_t flow = std::uint64_t{p.remaining_secs} * flow_share(p.phase);
        // Gives planned_secs a flow to size the break from: 300 s left of a short break becomes
        // 1500 s worked, which earns 300 s again. The product can exceed 32 bits, hence the cap.
        p.worked_secs = to == FocusStyle::Flowtime ? static_cast<std::uint32_t>(std::min<std::uint64_t>(flow, kMax)) : 0;
        return;
    }
    if (p.state == PomodoroState::Idle) {
        load_work(p, configs, to);
        return;
    }
    const PomodoroConfig& config = config_of(configs, p.activity);
    if (to == FocusStyle::Flowtime) {
        // Read before remaining_secs is cleared, as the time worked is derived from it.
        p.worked_secs = counted_down(p, config);
        p.remaining_secs = 0;
    } else {
        // With 1500 s configured, 600 s worked leaves 900 and 1800 s worked leaves 1. A paused
        // phase left at 0 would be reloaded in full by start_pause.
        p.remaining_secs = config.work_secs > p.worked_secs ? config.work_secs - p.worked_secs : 1;
        p.worked_secs = 0;
    }
}

float phase_progress(const Pomodoro& p, const Configs& configs, FocusStyle style) {
    if (counts_up(p, style)) return static_cast<float>(p.worked_secs % 60) / 60.0f;
    const std::uint32_t secs = planned_secs(p, configs, style);
    const float d = secs == 0 ? 1.0f : static_cast<float>(secs);
    // The clamp matters when more remains than is planned, as after durations are shortened
    // mid-phase; the share then stays at 0.
    return std::clamp(1.0f - static_cast<float>(p.remaining_secs) / d, 0.0f, 1.0f);
}

std::string round_text(const Pomodoro& p, const Configs& configs) {
    const std::uint32_t total = rounds(config_of(configs, p.activity));
    // The round moves on as soon as work ends: with 4 rounds, the long break after the fourth work
    // phase already reads "Pomodoro 4 · Round 1/4".
    return fmt::format("Pomodoro {} · Round {}/{}", p.completed, p.completed % total + 1, total);
}

void apply_durations(Pomodoro& p, Configs& configs, Activity edited, const PomodoroConfig& durations,
                     FocusStyle style) {
    const std::size_t i = index(edited);
    if (i >= configs.size() || configs[i] == durations) return;
    configs[i] = durations;
    // In Flowtime the new durations are stored but the cycle is left alone.
    if (style != FocusStyle::Pomodoro) return;
    if (p.activity == edited && p.state == PomodoroState::Idle) p.remaining_secs = phase_secs(durations, p.phase);
}

}  // namespace pomodoro
