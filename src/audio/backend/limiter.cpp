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
      window_sum_(static_cast<double>(lookahead_ + 1)),
      needs_(lookahead_ + 1) {}

void PeakLimiter::process(std::span<float> samples) {
    for (float& s : samples) s = next(s);
}

double PeakLimiter::least_need(double need) {
    const std::size_t size = needs_.size();
    // Inputs older than the look-ahead have left the delay line.
    while (needs_count_ > 0 && needs_[needs_front_].input + lookahead_ < input_) {
        needs_front_ = (needs_front_ + 1) % size;
        --needs_count_;
    }
    // A need at or above this one no longer matters while this input is in the delay line.
    while (needs_count_ > 0 && needs_[(needs_front_ + needs_count_ - 1) % size].gain >= need) --needs_count_;
    needs_[(needs_front_ + needs_count_) % size] = Need{input_, need};
    ++needs_count_;
    ++input_;
    return needs_[needs_front_].gain;
}

float PeakLimiter::next(float in) {
    // The gain this input needs to leave at the ceiling.
    const double magnitude = std::abs(static_cast<double>(in));
    const double needed = magnitude > kCeiling ? kCeiling / magnitude : 1.0;

    // Envelope: recovers towards 1, but never past the need of an input still in the delay line
    // or arriving now, so it stays at or under that need until the input has left; an input that
    // needs less than the envelope is therefore held down for the whole look-ahead, also when it
    // comes while the envelope is held for a louder one.
    double candidate = envelope_;
    if (envelope_ < 1.0) {
        candidate = envelope_ + (1.0 - envelope_) * release_;
        if (candidate >= kUnity) candidate = 1.0;
    }
    envelope_ = std::min(candidate, least_need(needed));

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
