#pragma once

#include <cstdint>

#include "clocks/wall_time.h"
#include "pomodoro/records.h"

namespace record {

class VesperlyApp;

// What the user does to the pomodoro cycle, from the Pomodoro tab, its settings window or a key.
struct CycleAction {
    enum class Kind : std::uint8_t { StartPause, Skip, Reset, SelectActivity };
    Kind kind = Kind::StartPause;
    pomodoro::Activity activity = pomodoro::Activity::Work;  // the one chosen, for SelectActivity
};

// Applies `action` to the cycle at wall time `now`. The phase that Skip, Reset or a choice of
// activity ends is kept in the focus history, and a phase the action sets running has its start
// noted.
void act(VesperlyApp& app, const CycleAction& action, clocks::WallTime now);

}  // namespace record
