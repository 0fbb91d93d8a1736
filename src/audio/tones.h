#pragma once

#include <cstdint>
#include <vector>

namespace audio {

// The synthesised alert sounds: the chimes at the end of a work phase and of a break, and the
// meditation bowl played by a scene click.
enum class Tone : std::uint8_t { WorkEnd, BreakEnd, Bowl };

// The tone as mono samples at 48 kHz.
std::vector<float> synthesize(Tone tone);

}  // namespace audio
