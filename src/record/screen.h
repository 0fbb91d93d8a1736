#pragma once

#include <cstdint>

namespace record {

// Which dialog is open; only one at a time.
enum Dialog : std::uint8_t {
    kNoDialog = 0,
    kCreditsDialog = 1,
    kSettingsDialog = 2,
    kNewTimerDialog = 3,
    kNewAlarmDialog = 4,
    kHistoryDialog = 5,
};

// Tabs by their value of active_tab; any other value shows the Stopwatch.
enum Tab : std::uint64_t { kPomodoroTab = 0, kTimersTab = 1, kAlarmsTab = 2, kStopwatchTab = 3 };

}  // namespace record
