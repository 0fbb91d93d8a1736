#pragma once

#include <cstdint>
#include <vector>

namespace audio {

// The synthesised alert sounds: the chimes at the end of a work phase and of a break, the
// meditation bowl played by a scene click, one cycle of the ringing alarm (repeated while the
// alarm rings) and the chime of a timer that reached zero.
enum class Tone : std::uint8_t { WorkEnd, BreakEnd, Bowl, Alarm, TimerEnd };

// The tone as mono samples at 48 kHz.
std::vector<float> synthesize(Tone tone);

}  // namespace audio
