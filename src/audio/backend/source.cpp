/*
 * Supplies samples to a voice from memory, or from an inner source whose gain or length it
 * changes. Each read carries on where the last one stopped, and a short count from an inner source
 * is passed outward as its end. RisingSource keeps its position in the shared Rise, so the next
 * source continues the ramp.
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

std::size_t SharedBufferSource::read(std::span<float> out) {
    const std::vector<float>& samples = *samples_;
    const std::size_t n = std::min(out.size(), samples.size() - position_);
    std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(position_), n, out.begin());
    position_ += n;
    return n;
}

std::size_t RisingSource::read(std::span<float> out) {
    const std::size_t n = inner_->read(out);
    const std::uint64_t over = rise_->frames;
    std::uint64_t done = rise_->done.load(std::memory_order_relaxed);
    if (over == 0 || done >= over) return n;
    for (std::size_t i = 0; i < n; ++i, ++done) {
        out[i] *= done >= over ? 1.0f : static_cast<float>(static_cast<double>(done) / static_cast<double>(over));
    }
    rise_->done.store(done, std::memory_order_relaxed);
    return n;
}

std::size_t CappedSource::read(std::span<float> out) {
    const std::size_t room = std::min(out.size(), frames_ - played_);
    const std::size_t n = room == 0 ? 0 : inner_->read(out.first(room));
    const std::size_t fade_from = frames_ - fade_;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = played_ + i;
        // With frames_ 10 and fade_ 4 the fade starts at 6 with gains 4/5, 3/5, 2/5 and 1/5;
        // dividing by fade_ + 1 makes even the first faded sample quieter.
        if (at >= fade_from) out[i] *= static_cast<float>(frames_ - at) / static_cast<float>(fade_ + 1);
    }
    played_ += n;
    return n;
}

}  // namespace audio::backend
