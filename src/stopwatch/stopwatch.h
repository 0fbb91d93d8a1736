#pragma once

#include <string>
#include <vector>

#include "model/lap.h"

namespace stopwatch {

// The stopwatch; lives for the run of the program only.
struct Stopwatch {
    bool stopwatch_running = false;
    double stopwatch_elapsed = 0.0;  // seconds, never negative
    std::vector<model::Lap> laps;    // in the order taken
};

// Adds the frame interval while running (the exact interval, not whole seconds).
void advance_stopwatch(Stopwatch& sw, double dt);
void toggle_stopwatch(Stopwatch& sw);
// Laps are taken while the stopwatch runs (a lap of a paused stopwatch would only repeat the
// last time).
bool lap_enabled(const Stopwatch& sw);
// Appends a lap at the current time; its split is the time since the previous lap, never negative.
void take_lap(Stopwatch& sw);
// Stopped, at 0, no laps.
void reset_stopwatch(Stopwatch& sw);

// "MM:SS.hh" with minutes growing past 59 and hundredths truncated.
std::string stopwatch_text(double secs);

}  // namespace stopwatch
