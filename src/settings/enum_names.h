#pragma once

#include <optional>
#include <string_view>

#include "model/timer.h"
#include "pomodoro/records.h"

namespace settings {

// The name under which an enumeration value is stored in the settings document.
std::string_view enum_name(pomodoro::Activity value);
std::string_view enum_name(pomodoro::Phase value);
std::string_view enum_name(pomodoro::PomodoroState value);
std::string_view enum_name(pomodoro::SceneId value);
std::string_view enum_name(pomodoro::FocusStyle value);
std::string_view enum_name(pomodoro::SceneAnimation value);
std::string_view enum_name(model::TimerState value);
std::string_view enum_name(model::TimerFilter value);

// The value stored under a name; the match is exact (same capitals, no surrounding space).
template <typename Enum>
std::optional<Enum> enum_from_name(std::string_view name);

template <>
std::optional<pomodoro::Activity> enum_from_name(std::string_view name);
template <>
std::optional<pomodoro::Phase> enum_from_name(std::string_view name);
template <>
std::optional<pomodoro::PomodoroState> enum_from_name(std::string_view name);
template <>
std::optional<pomodoro::SceneId> enum_from_name(std::string_view name);
template <>
std::optional<pomodoro::FocusStyle> enum_from_name(std::string_view name);
std::optional<pomodoro::SceneAnimation> enum_from_name(std::string_view name);
template <>
std::optional<model::TimerState> enum_from_name(std::string_view name);
template <>
std::optional<model::TimerFilter> enum_from_name(std::string_view name);

}  // namespace settings
