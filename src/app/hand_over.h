#pragma once

#include <span>
#include <vector>

#include "history/phase_row.h"
#include "settings/hand_over.h"

namespace record {
class VesperlyApp;
}

namespace program {

// The record's side of a hand-over to a run of the program that takes over in the same process
// (settings::HandOver): what the record holds, and the record going on from it. The shell adds
// what only it holds (the input clock's origin, the history's unwritten phases, the door's
// callers, the quit signals, the notifications, the failures told).

// What of the record goes over: the persisted part as it is in memory (running timers running),
// the clocks' input, the stopwatch, the alarms as they ring, the phase that runs, and what the
// Timers and Alarms tabs keep between openings of the window.
settings::HandOver hand_over_of(const record::VesperlyApp& app);

// Whether a hand-over read back can be gone on from: every time on the input clock finite and not
// in its future (`boot_now` is the boot clock now), each alarm ringing once, the editors' fields
// in their ranges, the finished phases such as the history keeps, and every descriptor it names
// one of `descriptors`, named once. A hand-over that is not is not taken at all.
bool plausible(const settings::HandOver& handed, double boot_now, std::span<const int> descriptors);

// The record goes on from a plausible hand-over instead of the document it was made from: the
// persisted part is the hand-over's (volumes in their range, running timers left running), the
// clocks go on from the input time the hand-over left them at, and the rest is as it was. The
// document as written stays the autosave's last one, so what differs is written.
void go_on_from(record::VesperlyApp& app, const settings::HandOver& handed);

// The history's finished phases, either way.
std::vector<settings::HandedRow> handed_rows(const std::vector<history::PhaseRow>& rows);
std::vector<history::PhaseRow> phase_rows(const std::vector<settings::HandedRow>& rows);

}  // namespace program
