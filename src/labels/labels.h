#pragma once

#include <string>

namespace labels {

// The tab captions.
struct Labels {
    std::string timers = "Timers";
    std::string alarms = "Alarms";
    std::string stopwatch = "Stopwatch";
    std::string pomodoro = "Pomodoro";
};

}  // namespace labels
