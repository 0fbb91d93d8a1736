#include "audio/tones.h"

#include <array>

#include "audio/backend/additive.h"

namespace audio {

using backend::Partial;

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
    }
    return {};
}

}  // namespace audio
