/*
 * Feeds a mono stream through one libsamplerate state, which carries the filter's history from
 * call to call, so a stream's blocks must go in order through the same object.
 */
#include "audio/backend/resampler.h"

#include <samplerate.h>

#include <algorithm>
#include <new>

namespace audio::backend {

void Resampler::Delete::operator()(SRC_STATE* state) const { src_delete(state); }

Resampler::Resampler(std::uint32_t from_rate, std::uint32_t to_rate) {
    // No state is made here, so process() copies: equal rates need nothing more, and a pair that
    // supported() refuses passes unconverted too.
    if (from_rate == to_rate || !supported(from_rate, to_rate)) return;
    int error = 0;
    state_.reset(src_new(SRC_SINC_FASTEST, 1, &error));
    if (!state_) throw std::bad_alloc();
    // Output over input: 44100 to 48000 gives about 1.088, so 441 frames become 480.
    ratio_ = static_cast<double>(to_rate) / static_cast<double>(from_rate);
}

Resampler::~Resampler() = default;

bool Resampler::supported(std::uint32_t from_rate, std::uint32_t to_rate) {
    if (from_rate == 0 || to_rate == 0) return false;
    return src_is_valid_ratio(static_cast<double>(to_rate) / static_cast<double>(from_rate)) != 0;
}

Resampler::Step Resampler::process(std::span<const float> in, std::span<float> out, bool last) {
    if (!state_) {
        // The shorter span decides: 512 frames in with room for 300 returns {300, 300}, and the
        // caller passes the other 212 again.
        const std::size_t n = std::min(in.size(), out.size());
        std::copy_n(in.begin(), n, out.begin());
        return {n, n};
    }
    SRC_DATA data{};
    data.data_in = in.data();
    data.data_out = out.data();
    data.input_frames = static_cast<long>(in.size());
    data.output_frames = static_cast<long>(out.size());
    data.end_of_input = last ? 1 : 0;
    data.src_ratio = ratio_;
    // An error drops the block: it counts as used with nothing written, so a caller that loops
    // until its input is gone still ends.
    if (src_process(state_.get(), &data) != 0) return {in.size(), 0};
    return {static_cast<std::size_t>(data.input_frames_used), static_cast<std::size_t>(data.output_frames_gen)};
}

}  // namespace audio::backend
