#pragma once

#include "clocks/wall_time.h"
#include "history/phase_tracker.h"
#include "pomodoro/records.h"

namespace record {

class VesperlyApp;

// The record's side of the focus history: the phases the cycle ends go to the history, and the
// History window's summary is kept current. Nothing here waits for the disk.

// The current phase ended at `now` in the way `how`; `before` is the cycle as it stood just
// before it ended. A phase that ran long enough is handed to the history.
void keep_phase(VesperlyApp& app, const pomodoro::Pomodoro& before, history::PhaseEnd how, clocks::WallTime now);

// The cycle as it stands at `now`: a phase that runs has its start noted (the first time only).
void note_cycle(VesperlyApp& app, clocks::WallTime now);

// For each frame the History window is on screen: asks for a new summary when the window has
// just opened, a phase was kept since the last one was asked for, or the local day changed; then
// takes what the history's thread has finished. Without a history the window says it is off.
void keep_history_window_current(VesperlyApp& app, clocks::WallTime now);

// For each frame the History window is not on screen: what the history's thread finishes
// meanwhile waits for the window to open again, and does not wake the loop.
void history_window_hidden(VesperlyApp& app);

}  // namespace record
