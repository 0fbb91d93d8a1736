/*
 * Supplies the fixed data and small lookups the cycle is built on: default durations, scenes,
 * display names and the rule for when a scene moves. The functions keep no state and depend only
 * on their arguments. Each switch names its enum's values without a default, so a value outside
 * the enum reaches the return after the switch.
 */
#include "pomodoro/records.h"

namespace pomodoro {

// Entries must follow the order of Activity, whose numeric value indexes the table. Each holds
// work, short break and long break in seconds, then the rounds: the first is 25, 5 and 15 minutes
// with a long break after every fourth work phase.
Configs default_configs() {
    return {{
        {1500, 300, 900, 4},    // Work
        {3000, 600, 1200, 2},   // Reading
        {900, 300, 600, 3},     // Surfing
        {600, 180, 300, 3},     // Meditation
        {3000, 600, 1200, 2},   // Study
        {5400, 900, 1800, 2},   // Deep work
        {1200, 300, 600, 2},    // Rest
        {1800, 300, 600, 3},    // Exercise
    }};
}

// Holds each activity once, in declaration order.
Chain default_chain() { return Chain(kAllActivities.begin(), kAllActivities.end()); }

SceneId default_scene(Activity a) {
    switch (a) {
        case Activity::Work:
        case Activity::Surfing: return SceneId::Visualizer;
        case Activity::Reading:
        case Activity::Meditation: return SceneId::Zen;
        case Activity::Study:
        case Activity::Rest: return SceneId::Growth;
        case Activity::DeepWork:
        case Activity::Exercise: return SceneId::Fire;
    }
    return SceneId::Visualizer;
}

std::uint32_t phase_secs(const PomodoroConfig& config, Phase phase) {
    switch (phase) {
        case Phase::Work: return config.work_secs;
        case Phase::ShortBreak: return config.short_break_secs;
        case Phase::LongBreak: return config.long_break_secs;
    }
    return config.work_secs;
}

std::uint32_t rounds(const PomodoroConfig& config) {
    // Callers use the result as a divisor, so it must not be 0; with 1, every break is a long one.
    return config.rounds_before_long == 0 ? 1 : config.rounds_before_long;
}

const char* display_name(Activity a) {
    switch (a) {
        case Activity::Work: return "Work";
        case Activity::Reading: return "Reading";
        case Activity::Surfing: return "Surfing";
        case Activity::Meditation: return "Meditation";
        case Activity::Study: return "Study";
        case Activity::DeepWork: return "Deep work";
        case Activity::Rest: return "Rest";
        case Activity::Exercise: return "Exercise";
    }
    return "";
}

const char* display_name(Phase p) {
    switch (p) {
        case Phase::Work: return "Work";
        case Phase::ShortBreak: return "Short break";
        case Phase::LongBreak: return "Long break";
    }
    return "";
}

const char* display_name(SceneId s) {
    switch (s) {
        case SceneId::Visualizer: return "Abstract";
        case SceneId::Zen: return "Zen garden";
        case SceneId::Growth: return "Growth";
        case SceneId::Fire: return "Fire";
    }
    return "";
}

const char* display_name(FocusStyle s) {
    switch (s) {
        case FocusStyle::Pomodoro: return "Pomodoro";
        case FocusStyle::Flowtime: return "Flowtime";
    }
    return "";
}

const char* display_name(SceneAnimation a) {
    switch (a) {
        case SceneAnimation::Always: return "Always";
        case SceneAnimation::WhileRunning: return "While running";
        case SceneAnimation::Never: return "Never";
    }
    return "";
}

bool scene_moves(SceneAnimation choice, PomodoroState state, bool desktop_asks_stillness) {
    // Tested first so that it overrides even Always.
    if (desktop_asks_stillness) return false;
    switch (choice) {
        case SceneAnimation::Always: return true;
        // Both Paused and Idle hold the scene still.
        case SceneAnimation::WhileRunning: return state == PomodoroState::Running;
        case SceneAnimation::Never: return false;
    }
    return true;
}

}  // namespace pomodoro
