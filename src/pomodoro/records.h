#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pomodoro {

// The numeric value indexes every per-activity table (durations, default scene, music, click sound).
enum class Activity : std::uint8_t { Work, Reading, Surfing, Meditation, Study, DeepWork, Rest, Exercise };
inline constexpr std::size_t kActivityCount = 8;
inline constexpr std::array<Activity, kActivityCount> kAllActivities = {
    Activity::Work,  Activity::Reading,  Activity::Surfing, Activity::Meditation,
    Activity::Study, Activity::DeepWork, Activity::Rest,    Activity::Exercise};

enum class Phase : std::uint8_t { Work, ShortBreak, LongBreak };
enum class PomodoroState : std::uint8_t { Idle, Running, Paused };
enum class SceneId : std::uint8_t { Visualizer, Zen, Growth, Fire };
// How a work phase is timed: a countdown of the configured length, or a flow that counts up until
// the user ends it and earns a break in proportion.
enum class FocusStyle : std::uint8_t { Pomodoro, Flowtime };
inline constexpr std::array<SceneId, 4> kAllScenes = {SceneId::Visualizer, SceneId::Zen, SceneId::Growth,
                                                      SceneId::Fire};
// When the scene's animation moves: always, only while the cycle runs, or never.
enum class SceneAnimation : std::uint8_t { Always, WhileRunning, Never };
inline constexpr std::array<SceneAnimation, 3> kAllSceneAnimations = {
    SceneAnimation::Always, SceneAnimation::WhileRunning, SceneAnimation::Never};

// The current cycle.
struct Pomodoro {
    Activity activity = Activity::Work;
    Phase phase = Phase::Work;
    PomodoroState state = PomodoroState::Idle;
    std::uint32_t remaining_secs = 1500;  // 0 while not running: the next Start loads the phase
    std::uint32_t completed = 0;          // work phases finished since the last reset
    SceneId scene = SceneId::Visualizer;
    std::uint32_t worked_secs = 0;  // Flowtime: how long the flow has run, or ran before this break

    bool operator==(const Pomodoro&) const = default;
};

// Durations of one activity.
struct PomodoroConfig {
    std::uint32_t work_secs = 0;
    std::uint32_t short_break_secs = 0;
    std::uint32_t long_break_secs = 0;
    std::uint32_t rounds_before_long = 0;  // 0 counts as 1

    bool operator==(const PomodoroConfig&) const = default;
};

using Configs = std::array<PomodoroConfig, kActivityCount>;
using Chain = std::vector<Activity>;

inline constexpr std::size_t index(Activity a) { return static_cast<std::size_t>(a); }

Configs default_configs();
Chain default_chain();
SceneId default_scene(Activity a);
std::uint32_t phase_secs(const PomodoroConfig& config, Phase phase);
// rounds_before_long, with 0 taken as 1.
std::uint32_t rounds(const PomodoroConfig& config);

const char* display_name(Activity a);
const char* display_name(Phase p);
const char* display_name(SceneId s);
const char* display_name(FocusStyle s);
const char* display_name(SceneAnimation a);

// Whether the scene moves: as the user chose, and never while the desktop asks for stillness.
bool scene_moves(SceneAnimation choice, PomodoroState state, bool desktop_asks_stillness);

}  // namespace pomodoro
