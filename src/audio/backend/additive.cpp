/*
 * Builds a tone in one pass over the samples, summing each partial's sine before the envelope and
 * the gain are applied.
 */
#include "audio/backend/additive.h"

#include <algorithm>
#include <cmath>

namespace audio::backend {

std::vector<float> additive(float freq, std::span<const Partial> partials, float decay, float gain,
                            std::size_t length) {
    constexpr float kRate = 48000.0f;
    constexpr float kTwoPi = 6.2831855f;
    constexpr float kAttack = 0.004f;

    std::vector<float> out(length);
    const float w = freq * kTwoPi;
    for (std::size_t n = 0; n < length; ++n) {
        const float t = static_cast<float>(n) / kRate;
        float s = 0.0f;
        for (const Partial& p : partials) {
            s = s + std::sin((p.ratio * w) * t) * p.amp;
        }
        // Rises from zero so that the tone does not begin with a jump: sample 96 lies at 2 ms and
        // gets 0.5, and from about sample 192 the factor stays 1.
        const float attack = std::min(t / kAttack, 1.0f);
        out[n] = ((std::exp(-t * decay) * attack) * s) * gain;
    }
    return out;
}

}  // namespace audio::backend
