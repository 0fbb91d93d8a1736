/*
 * Advances a stopwatch by frame intervals, records its laps and formats times as text. All state
 * is in the Stopwatch passed in, and laps hold the total at which they were taken, so each split
 * follows from the lap before. take_lap does not look at the running flag; callers ask lap_enabled
 * first.
 */
#include "stopwatch/stopwatch.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace stopwatch {

void advance_stopwatch(Stopwatch& sw, double dt) {
    if (!sw.stopwatch_running) return;
    // A NaN or infinite interval is dropped, since adding it once would spoil the total until a
    // reset.
    if (std::isfinite(dt) && dt > 0.0) sw.stopwatch_elapsed += dt;
}

void toggle_stopwatch(Stopwatch& sw) { sw.stopwatch_running = !sw.stopwatch_running; }

bool lap_enabled(const Stopwatch& sw) { return sw.stopwatch_running; }

void take_lap(Stopwatch& sw) {
    const double previous = sw.laps.empty() ? 0.0 : sw.laps.back().elapsed_secs;
    // Laps taken at 10 s and 25 s get splits of 10 and 15.
    sw.laps.push_back({std::max(sw.stopwatch_elapsed - previous, 0.0), sw.stopwatch_elapsed});
}

void reset_stopwatch(Stopwatch& sw) {
    sw.stopwatch_running = false;
    sw.stopwatch_elapsed = 0.0;
    sw.laps.clear();
}

std::string stopwatch_text(double secs) {
    const double t = (secs > 0.0) ? secs : 0.0;  // also catches NaN

    // Whole minutes, saturating at the top of the unsigned 64-bit range.
    constexpr double kMaxMinutes = 18446744073709549568.0;  // largest double below 2^64
    const double minutes_f = std::min(std::floor(t / 60.0), kMaxMinutes);
    auto minutes = static_cast<std::uint64_t>(minutes_f);

    // The division can round across a minute boundary; keep the rest inside [0, 60).
    double rest = t - minutes_f * 60.0;
    if (rest < 0.0 && minutes > 0) {
        --minutes;
        rest += 60.0;
    }
    rest = std::clamp(rest, 0.0, std::nextafter(60.0, 0.0));
    if (!std::isfinite(rest)) rest = 0.0;

    // 65.25 s arrives here as 1 minute and a rest of 5.25, and prints as "01:05.25".
    const double whole = std::floor(rest);
    const auto seconds = static_cast<std::uint32_t>(whole);
    const auto hundredths = std::min(static_cast<std::uint32_t>(std::floor((rest - whole) * 100.0)), 99u);
    return fmt::format("{:02}:{:02}.{:02}", minutes, seconds, hundredths);
}

}  // namespace stopwatch
