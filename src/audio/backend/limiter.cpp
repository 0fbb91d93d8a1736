#include "audio/backend/limiter.h"

#include <algorithm>
#include <cmath>

namespace audio::backend {

namespace {
constexpr double kReleaseSeconds = 0.08;
// The recovering envelope is taken as 1 (and the mix passes untouched again) this close to it:
// a last step of -0.0009 dB.
constexpr double kUnity = 0.9999;
}  // namespace

PeakLimiter::PeakLimiter(std::uint32_t rate)
    : lookahead_(std::max<std::size_t>(rate / 1000, 1)),
      release_(1.0 - std::exp(-1.0 / (kReleaseSeconds * std::max<std::uint32_t>(rate, 1)))),
      delay_(lookahead_, 0.0f),
      window_(lookahead_ + 1, 1.0),
      window_sum_(static_cast<double>(lookahead_ + 1)) {}

void PeakLimiter::process(std::span<float> samples) {
    for (float& s : samples) s = next(s);
}

float PeakLimiter::next(float in) {
    // The gain this input needs to leave at the ceiling.
    const double magnitude = std::abs(static_cast<double>(in));
    const double needed = magnitude > kCeiling ? kCeiling / magnitude : 1.0;

    // Envelope: falls at once to what an input needs and holds there for the look-ahead, so that
    // it stays at or under that need until the input leaves the delay line; then recovers.
    double candidate = envelope_;
    if (hold_ > 0) {
        --hold_;
    } else if (envelope_ < 1.0) {
        candidate = envelope_ + (1.0 - envelope_) * release_;
        if (candidate >= kUnity) candidate = 1.0;
    }
    if (needed <= candidate) {
        envelope_ = needed;
        hold_ = lookahead_;
    } else {
        envelope_ = candidate;
    }

    // The gain is the mean of the envelope over the look-ahead and one: each of those values is at
    // or under the need of the input leaving now, and the mean moves smoothly.
    const double oldest = window_[window_pos_];
    window_below_ -= oldest < 1.0 ? 1 : 0;
    window_below_ += envelope_ < 1.0 ? 1 : 0;
    window_[window_pos_] = envelope_;
    window_pos_ = (window_pos_ + 1) % window_.size();
    float gain = 1.0f;
    if (window_below_ == 0) {
        window_sum_ = static_cast<double>(window_.size());  // exact again once everything is 1
    } else {
        window_sum_ += envelope_ - oldest;
        gain = static_cast<float>(window_sum_ / static_cast<double>(window_.size()));
    }

    const float out = delay_[delay_pos_];
    delay_[delay_pos_] = in;
    delay_pos_ = (delay_pos_ + 1) % delay_.size();
    return out * gain;
}

}  // namespace audio::backend
