#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace audio::backend {

// Keeps the mix under full scale: a look-ahead peak limiter with its ceiling at -1 dBFS. While the
// mix stays at or under the ceiling every sample passes unchanged, only delayed by the look-ahead
// of about 1 ms. A louder peak is met by a gain that falls smoothly over the look-ahead, so that the
// peak leaves exactly at the ceiling, holds while the peak passes and recovers over about 80 ms.
class PeakLimiter {
public:
    static constexpr float kCeiling = 0.891250938f;  // 10^(-1/20)

    explicit PeakLimiter(std::uint32_t rate);

    // Limits a block in place; blocks may have any length.
    void process(std::span<float> samples);

    // The delay every sample goes through, in samples.
    std::size_t latency() const { return lookahead_; }

private:
    float next(float in);
    // The least gain that the inputs still in the delay line, and the one arriving, need.
    double least_need(double need);

    std::size_t lookahead_;
    double release_;
    std::vector<float> delay_;    // the last lookahead_ inputs
    std::size_t delay_pos_ = 0;
    std::vector<double> window_;  // the last lookahead_ + 1 envelope values, whose mean is the gain
    std::size_t window_pos_ = 0;
    double window_sum_;
    std::size_t window_below_ = 0;  // values under 1 in the window
    double envelope_ = 1.0;
    // The needs of the last lookahead_ + 1 inputs that may still be the least of them, oldest first:
    // a ring of (input number, need) pairs whose needs rise from front to back.
    struct Need {
        std::uint64_t input = 0;
        double gain = 1.0;
    };
    std::vector<Need> needs_;
    std::size_t needs_front_ = 0;
    std::size_t needs_count_ = 0;
    std::uint64_t input_ = 0;
};

}  // namespace audio::backend
