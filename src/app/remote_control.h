#pragma once

#include "clocks/wall_time.h"
#include "desktop/instance_door.h"
#include "launch/status.h"

namespace record {
class VesperlyApp;
}

namespace program {

// What the shell does after a request from another program.
struct Asked {
    bool show = false;  // show the window (opened anew if it was closed)
    bool quit = false;
};

// Carries out a request of the command line, a later start or a launcher on the record at wall time
// `now`, as the window's own buttons do: the pomodoro's actions go through record::act (the
// focus history keeps the phase that Skip or Reset ends); "new-timer" opens the Timers tab's editor
// of a new timer and "start-focus" the Pomodoro tab with a work phase running (a break is skipped),
// both showing the window.
Asked carry_out(record::VesperlyApp& app, desktop::Command command, clocks::WallTime now);

// The status the command line reads, from the record at wall time `wall`: the pomodoro (an idle
// one with the time its next start loads), the running and then the paused countdowns, each
// soonest first and at most launch::kMaxTimers of them, and the next alarm.
launch::Status status_of(const record::VesperlyApp& app, clocks::WallTime wall);

}  // namespace program
