#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

typedef struct SRC_STATE_tag SRC_STATE;

namespace audio::backend {

// Converts a mono stream from one sample rate to another with libsamplerate's band-limited sinc
// interpolation: its fastest, flat to 80 % of the lower rate's band (17.6 kHz between 44.1 and
// 48 kHz), with aliases and images under -90 dB, for about 1 % of a core while a file rings. A
// stream fed in blocks of any size comes out the same as fed whole.
class Resampler {
public:
    Resampler(std::uint32_t from_rate, std::uint32_t to_rate);
    Resampler(Resampler&&) noexcept = default;
    Resampler& operator=(Resampler&&) noexcept = default;
    ~Resampler();

    // Whether the rates differ (otherwise process() copies).
    bool converts() const { return state_ != nullptr; }

    struct Step {
        std::size_t used = 0;     // input frames taken
        std::size_t written = 0;  // output frames written
    };
    // Takes input and writes output, as much as the two spans allow. With `last`, the input ends
    // with this block and the filter's tail is written out as well (over as many calls as the
    // output needs, each with `last` and what is left of the input).
    Step process(std::span<const float> in, std::span<float> out, bool last);

    // Rates in a ratio the library converts (it takes 1/256 to 256).
    static bool supported(std::uint32_t from_rate, std::uint32_t to_rate);

private:
    struct Delete {
        void operator()(SRC_STATE* state) const;
    };
    std::unique_ptr<SRC_STATE, Delete> state_;
    double ratio_ = 1.0;
};

}  // namespace audio::backend
