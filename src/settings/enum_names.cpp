/*
 * Turns enumeration values into the names the settings document stores, and those names back into
 * values. Each enumeration has one table that serves both directions, so the name written for a
 * listed value reads back as that value as long as no table repeats a name. The public functions
 * only pair a type with its table; name_in indexes the table and value_in searches it.
 */
#include "settings/enum_names.h"

#include <array>
#include <cstddef>

namespace settings {

namespace {

// Names by position: the position is the enumerator's numeric value.
constexpr std::array<std::string_view, 8> kActivityNames = {
    "Work", "Reading", "Surfing", "Meditation", "Study", "DeepWork", "Rest", "Exercise"};
constexpr std::array<std::string_view, 3> kPhaseNames = {"Work", "ShortBreak", "LongBreak"};
constexpr std::array<std::string_view, 3> kPomodoroStateNames = {"Idle", "Running", "Paused"};
// Documents hold the words, not the positions: a renamed entry is no longer found when an older
// document is read, while a reordered enumeration only needs its table reordered alike.
constexpr std::array<std::string_view, 4> kSceneNames = {"Visualizer", "Zen", "Growth", "Fire"};
constexpr std::array<std::string_view, 2> kFocusStyleNames = {"Pomodoro", "Flowtime"};
constexpr std::array<std::string_view, 3> kSceneAnimationNames = {"Always", "WhileRunning", "Never"};
constexpr std::array<std::string_view, 4> kTimerStateNames = {"Idle", "Running", "Paused", "Finished"};
constexpr std::array<std::string_view, 4> kTimerFilterNames = {"All", "Active", "Idle", "Finished"};

// A value outside the enumeration (only possible through a cast) is named as the first one, so that
// a written document always reads back.
template <typename Enum, std::size_t N>
std::string_view name_in(const std::array<std::string_view, N>& names, Enum value) {
    // A negative value would turn into a huge size_t, so the single upper bound below covers both
    // ends.
    const auto position = static_cast<std::size_t>(value);
    // With the three phase names, position 2 gives "LongBreak" and position 3 falls back to
    // "Work".
    return position < N ? names[position] : names[0];
}

// An unknown or empty name gives nullopt, not the first value as in name_in, so the caller decides
// what a bad name means.
template <typename Enum, std::size_t N>
std::optional<Enum> value_in(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

}  // namespace

// The views point at string literals, so they stay valid for the whole run.
std::string_view enum_name(pomodoro::Activity value) { return name_in(kActivityNames, value); }
std::string_view enum_name(pomodoro::Phase value) { return name_in(kPhaseNames, value); }
std::string_view enum_name(pomodoro::PomodoroState value) { return name_in(kPomodoroStateNames, value); }
std::string_view enum_name(pomodoro::SceneId value) { return name_in(kSceneNames, value); }
std::string_view enum_name(pomodoro::FocusStyle value) { return name_in(kFocusStyleNames, value); }
std::string_view enum_name(pomodoro::SceneAnimation value) { return name_in(kSceneAnimationNames, value); }
std::string_view enum_name(model::TimerState value) { return name_in(kTimerStateNames, value); }
std::string_view enum_name(model::TimerFilter value) { return name_in(kTimerFilterNames, value); }

// The type appears only in the result, so callers must spell it out, as in
// enum_from_name<pomodoro::Activity>(name).
template <>
std::optional<pomodoro::Activity> enum_from_name(std::string_view name) {
    return value_in<pomodoro::Activity>(kActivityNames, name);
}
template <>
std::optional<pomodoro::Phase> enum_from_name(std::string_view name) {
    return value_in<pomodoro::Phase>(kPhaseNames, name);
}
template <>
std::optional<pomodoro::PomodoroState> enum_from_name(std::string_view name) {
    return value_in<pomodoro::PomodoroState>(kPomodoroStateNames, name);
}
template <>
std::optional<pomodoro::SceneId> enum_from_name(std::string_view name) {
    return value_in<pomodoro::SceneId>(kSceneNames, name);
}
template <>
std::optional<pomodoro::FocusStyle> enum_from_name(std::string_view name) {
    return value_in<pomodoro::FocusStyle>(kFocusStyleNames, name);
}
template <>
std::optional<pomodoro::SceneAnimation> enum_from_name(std::string_view name) {
    return value_in<pomodoro::SceneAnimation>(kSceneAnimationNames, name);
}
template <>
std::optional<model::TimerState> enum_from_name(std::string_view name) {
    return value_in<model::TimerState>(kTimerStateNames, name);
}
// "Idle" is position 2 here but 0 for TimerState, and a mixed-up table would still compile.
template <>
std::optional<model::TimerFilter> enum_from_name(std::string_view name) {
    return value_in<model::TimerFilter>(kTimerFilterNames, name);
}

}  // namespace settings
