/*
 * Both sources copy out what is left from position_ on, so a read after the end returns 0.
 */
#include "audio/backend/source.h"

#include <algorithm>

namespace audio::backend {

std::size_t BufferSource::read(std::span<float> out) {
    const std::size_t n = std::min(out.size(), samples_.size() - position_);
    std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(position_), n, out.begin());
    position_ += n;
    return n;
}

std::size_t RampSource::read(std::span<float> out) {
    const std::vector<float>& samples = *samples_;
    const std::size_t n = std::min(out.size(), samples.size() - position_);
    // Dividing by the full length leaves `to` for the sample after the last: four samples from 0
    // to 1 get gains 0, 0.25, 0.5 and 0.75, and a repeat starting at 1 follows evenly.
    const float step = samples.empty() ? 0.0f : (to_ - from_) / static_cast<float>(samples.size());
    for (std::size_t i = 0; i < n; ++i, ++position_) {
        out[i] = samples[position_] * (from_ + step * static_cast<float>(position_));
    }
    return n;
}

}  // namespace audio::backend
