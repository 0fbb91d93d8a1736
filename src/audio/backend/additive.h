#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace audio::backend {

// One sine component of a tone: it sounds at the fundamental times `ratio`, with amplitude `amp`.
struct Partial {
    float ratio;
    float amp;
};

// A bell-like tone of `length` mono samples at 48 kHz: the partials summed in order, under a 4 ms
// linear attack and an exponential decay of rate `decay` (1/s), scaled by `gain`. No normalisation,
// no clipping. Computed in 32-bit floats.
std::vector<float> additive(float freq, std::span<const Partial> partials, float decay, float gain,
                            std::size_t length);

}  // namespace audio::backend
