/*
 * Holds the constant table that ties each tab to its view, icon, key, dialogs and editor. The bars
 * and the shortcuts walk it through tabs() or look up the active entry through shown_tab(), so a
 * tab's behaviour is changed here rather than in each of them.
 */
#include "ui/chrome/tabs.h"

#include <algorithm>

#include "record/record.h"
#include "ui/alarms/alarm_editor.h"
#include "ui/alarms/alarms.h"
#include "ui/chrome/nav_icons.h"
#include "ui/pomodoro/pomodoro.h"
#include "ui/stopwatch/stopwatch.h"
#include "ui/timers/timer_editor.h"
#include "ui/timers/timers.h"

namespace ui {

namespace {

// The lambda captures nothing, so it converts to a plain function pointer and the editor can be a
// compile-time constant.
constexpr TabEditor kTimerEditor{
    open_new_timer,
    [](const record::VesperlyApp& app) { return app.timers_tab.timer_editor != record::Editor::None; },
    close_timer_editor,
};

constexpr TabEditor kAlarmEditor{
    open_new_alarm,
    [](const record::VesperlyApp& app) { return app.alarms_tab.alarm_editor != record::Editor::None; },
    close_alarm_editor,
};

constexpr TabDialog kPomodoroDialogs[] = {
    {"Settings", record::kSettingsDialog},
    {"History", record::kHistoryDialog},
};

// The order is the one tabs() hands out. Fields left out keep their defaults, mostly null, which
// callers test before use.
constexpr TabEntry kTabs[] = {
    {.value = record::kPomodoroTab,
     .caption = "Pomodoro",
     .icon = nav::icon_pomodoro,
     .key = host::Key::Digit1,
     .content = show_pomodoro_tab,
     .status = pomodoro_status,
     .dialogs = kPomodoroDialogs,
     .plain_key = apply_pomodoro_key},
    {.value = record::kTimersTab,
     .caption = "Timers",
     .icon = nav::icon_timer,
     .key = host::Key::Digit2,
     .content = show_timers,
     .editor = &kTimerEditor},
    {.value = record::kAlarmsTab,
     .caption = "Alarms",
     .icon = nav::icon_alarm,
     .key = host::Key::Digit3,
     .content = show_alarms,
     .editor = &kAlarmEditor},
    {.value = record::kStopwatchTab,
     .caption = "Stopwatch",
     .icon = nav::icon_stopwatch,
     .key = host::Key::Digit4,
     .content = show_stopwatch,
     .scrolls_whole = true,
     .plain_key = apply_stopwatch_key},
};

// shown_tab uses this value as a position in the table; a reordering that moves the Stopwatch
// entry stops the build here.
static_assert(kTabs[record::kStopwatchTab].value == record::kStopwatchTab);

}  // namespace

std::span<const TabEntry> tabs() { return kTabs; }

const TabEntry& shown_tab(std::uint64_t active_tab) {
    const auto* it = std::find_if(std::begin(kTabs), std::end(kTabs),
                                  [&](const TabEntry& tab) { return tab.value == active_tab; });
    return it != std::end(kTabs) ? *it : kTabs[record::kStopwatchTab];
}

}  // namespace ui
