#include "audio/tones.h"

#include <array>

#include "audio/backend/additive.h"

namespace audio {

using backend::Partial;

namespace {

// Adds `strike` into `out` from sample `at` on (as far as `out` reaches).
void overlay(std::vector<float>& out, const std::vector<float>& strike, std::size_t at) {
    for (std::size_t n = 0; n < strike.size() && at + n < out.size(); ++n) out[at + n] += strike[n];
}

}  // namespace

std::vector<float> synthesize(Tone tone) {
    switch (tone) {
        case Tone::WorkEnd: {
            // G above middle C with its octave, 1.0 s.
            constexpr std::array<Partial, 2> partials{{{1.0f, 1.0f}, {2.0f, 0.5f}}};
            return backend::additive(392.0f, partials, 3.0f, 0.5f, 48000);
        }
        case Tone::BreakEnd: {
            // D a fifth higher with a partial a fifth above it, 0.9 s.
            constexpr std::array<Partial, 2> partials{{{1.0f, 1.0f}, {1.5f, 0.4f}}};
            return backend::additive(587.33f, partials, 3.2f, 0.5f, 43200);
        }
        case Tone::Bowl: {
            // A low A with three inharmonic partials, 2.2 s.
            constexpr std::array<Partial, 4> partials{{{1.0f, 1.0f}, {2.02f, 0.6f}, {2.76f, 0.35f}, {5.4f, 0.15f}}};
            return backend::additive(110.0f, partials, 1.3f, 0.5f, 105600);
        }
        case Tone::Alarm: {
            // Four quick bright strikes of an A two octaves above the bowl's, each fading out over
            // half a second, then a pause: 1.5 s that loop without a seam (the cycle ends in
            // silence, as it starts).
            constexpr std::array<Partial, 3> partials{{{1.0f, 1.0f}, {2.0f, 0.35f}, {3.0f, 0.12f}}};
            const std::vector<float> strike = backend::additive(880.0f, partials, 9.0f, 0.45f, 24000);
            std::vector<float> cycle(72000);
            for (std::size_t k = 0; k < 4; ++k) overlay(cycle, strike, k * 9600);
            return cycle;
        }
        case Tone::TimerEnd: {
            // Two glassy strikes falling a major third, E then C, a quarter of a second apart.
            constexpr std::array<Partial, 3> partials{{{1.0f, 1.0f}, {2.0f, 0.25f}, {4.07f, 0.08f}}};
            std::vector<float> chime(60000);
            overlay(chime, backend::additive(1318.51f, partials, 5.0f, 0.35f, 48000), 0);
            overlay(chime, backend::additive(1046.5f, partials, 5.0f, 0.35f, 48000), 12000);
            return chime;
        }
    }
    return {};
}

}  // namespace audio
