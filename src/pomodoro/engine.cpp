#include "pomodoro/engine.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "i18n/text.h"

namespace pomodoro {

namespace {

// The configuration of an activity; a value outside the table (only possible through a cast)
// falls back on the first entry.
const PomodoroConfig& config_of(const Configs& configs, Activity a) {
    const std::size_t i = index(a);
    return i < configs.size() ? configs[i] : configs[0];
}

PomodoroState next_state(bool autostart) { return autostart ? PomodoroState::Running : PomodoroState::Idle; }

}  // namespace

Chime finish_phase(Pomodoro& p, const Configs& configs, bool autostart) {
    const PomodoroConfig& config = config_of(configs, p.activity);
    Chime chime = Chime::WorkEnd;
    if (p.phase == Phase::ShortBreak || p.phase == Phase::LongBreak) {
        p.phase = Phase::Work;
        chime = Chime::BreakEnd;
    } else {
        if (p.completed < std::numeric_limits<std::uint32_t>::max()) ++p.completed;
        p.phase = (p.completed % rounds(config) == 0) ? Phase::LongBreak : Phase::ShortBreak;
    }
    p.remaining_secs = phase_secs(config, p.phase);
    p.state = next_state(autostart);
    return chime;
}

std::optional<Chime> advance(Pomodoro& p, const Configs& configs, bool autostart, std::uint32_t n) {
    if (p.state != PomodoroState::Running) return std::nullopt;
    p.remaining_secs = p.remaining_secs > n ? p.remaining_secs - n : 0;
    if (p.remaining_secs > 0) return std::nullopt;
    return finish_phase(p, configs, autostart);
}

void start_pause(Pomodoro& p, const Configs& configs) {
    if (p.state == PomodoroState::Running) {
        p.state = PomodoroState::Paused;
        return;
    }
    if (p.remaining_secs == 0) p.remaining_secs = phase_secs(config_of(configs, p.activity), p.phase);
    p.state = PomodoroState::Running;
}

void skip_phase(Pomodoro& p, const Configs& configs, bool autostart) { finish_phase(p, configs, autostart); }

void reset_cycle(Pomodoro& p, const Configs& configs) {
    p.phase = Phase::Work;
    p.state = PomodoroState::Idle;
    p.remaining_secs = config_of(configs, p.activity).work_secs;
    p.completed = 0;
}

void select_activity(Pomodoro& p, const Configs& configs, Activity a) {
    p.activity = a;
    reset_cycle(p, configs);
    p.scene = default_scene(a);
}

float phase_progress(const Pomodoro& p, const Configs& configs) {
    const std::uint32_t secs = phase_secs(config_of(configs, p.activity), p.phase);
    const float d = secs == 0 ? 1.0f : static_cast<float>(secs);
    return std::clamp(1.0f - static_cast<float>(p.remaining_secs) / d, 0.0f, 1.0f);
}

std::string round_text(const Pomodoro& p, const Configs& configs) {
    const std::uint32_t total = rounds(config_of(configs, p.activity));
    // TRANSLATORS: the work phases done since the cycle began, the round of the cycle and the
    // number of rounds, as in "Pomodoro 5 · Round 2/4".
    return i18n::tr_fmt("Pomodoro {done} · Round {round}/{rounds}", fmt::arg("done", p.completed),
                        fmt::arg("round", p.completed % total + 1), fmt::arg("rounds", total));
}

void apply_durations(Pomodoro& p, Configs& configs, Activity edited, const PomodoroConfig& durations) {
    const std::size_t i = index(edited);
    if (i >= configs.size() || configs[i] == durations) return;
    configs[i] = durations;
    if (p.activity == edited && p.state == PomodoroState::Idle) p.remaining_secs = phase_secs(durations, p.phase);
}

}  // namespace pomodoro
