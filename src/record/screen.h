#pragma once

#include <cstdint>

namespace record {

// Which window-wide dialog is open; only one at a time. The Credits window shows on every tab,
// the Settings and History windows on the Pomodoro tab.
enum Dialog : std::uint8_t { kNoDialog = 0, kCreditsDialog = 1, kSettingsDialog = 2, kHistoryDialog = 3 };

// What the editor of the Timers or the Alarms tab shows: nothing, a new item ("New timer", "New
// alarm") or an existing one ("Edit timer", "Edit alarm"). Each of the two tabs has its own and
// keeps it, open or not, while another tab is shown; a window-wide dialog opens above it.
enum class Editor : std::uint8_t { None, New, Edit };

// Tabs by their value of active_tab; any other value shows the Stopwatch.
enum Tab : std::uint64_t { kPomodoroTab = 0, kTimersTab = 1, kAlarmsTab = 2, kStopwatchTab = 3 };

}  // namespace record
