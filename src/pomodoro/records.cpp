#include "pomodoro/records.h"

#include "i18n/text.h"

namespace pomodoro {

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
    return config.rounds_before_long == 0 ? 1 : config.rounds_before_long;
}

const char* english_name(Activity a) {
    switch (a) {
        case Activity::Work: return NC_("activity", "Work");
        case Activity::Reading: return NC_("activity", "Reading");
        case Activity::Surfing: return NC_("activity", "Surfing");
        case Activity::Meditation: return NC_("activity", "Meditation");
        case Activity::Study: return NC_("activity", "Study");
        case Activity::DeepWork: return NC_("activity", "Deep work");
        case Activity::Rest: return NC_("activity", "Rest");
        case Activity::Exercise: return NC_("activity", "Exercise");
    }
    return "";
}

const char* english_name(Phase p) {
    switch (p) {
        case Phase::Work: return NC_("phase", "Work");
        case Phase::ShortBreak: return NC_("phase", "Short break");
        case Phase::LongBreak: return NC_("phase", "Long break");
    }
    return "";
}

const char* english_name(SceneId s) {
    switch (s) {
        case SceneId::Visualizer: return NC_("scene", "Abstract");
        case SceneId::Zen: return NC_("scene", "Zen garden");
        case SceneId::Growth: return NC_("scene", "Growth");
        case SceneId::Fire: return NC_("scene", "Fire");
    }
    return "";
}

const char* display_name(Activity a) { return i18n::tr_in("activity", english_name(a)); }
const char* display_name(Phase p) { return i18n::tr_in("phase", english_name(p)); }
const char* display_name(SceneId s) { return i18n::tr_in("scene", english_name(s)); }

const char* english_name(FocusStyle s) {
    switch (s) {
        case FocusStyle::Pomodoro: return NC_("focus style", "Pomodoro");
        case FocusStyle::Flowtime: return NC_("focus style", "Flowtime");
    }
    return "";
}

const char* display_name(FocusStyle s) { return i18n::tr_in("focus style", english_name(s)); }

const char* display_name(SceneAnimation a) {
    switch (a) {
        case SceneAnimation::Always: return C_("scene animation", "Always");
        case SceneAnimation::WhileRunning: return C_("scene animation", "While running");
        case SceneAnimation::Never: return C_("scene animation", "Never");
    }
    return "";
}

bool scene_moves(SceneAnimation choice, PomodoroState state, bool desktop_asks_stillness) {
    if (desktop_asks_stillness) return false;
    switch (choice) {
        case SceneAnimation::Always: return true;
        case SceneAnimation::WhileRunning: return state == PomodoroState::Running;
        case SceneAnimation::Never: return false;
    }
    return true;
}

}  // namespace pomodoro
