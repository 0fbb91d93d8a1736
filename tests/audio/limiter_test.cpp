#include "audio/backend/limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using audio::backend::PeakLimiter;

// A 440 Hz sine at 48 kHz whose amplitude is `amplitude(n)`.
template <typename Amplitude>
std::vector<float> sine(std::size_t length, Amplitude amplitude) {
    std::vector<float> s(length);
    for (std::size_t n = 0; n < length; ++n) {
        s[n] = amplitude(n) * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(n) / 48000.0));
    }
    return s;
}

// Runs the limiter over `in` in blocks of `block` samples, plus its latency of silence to flush it.
std::vector<float> limit(PeakLimiter& limiter, std::vector<float> in, std::size_t block) {
    in.resize(in.size() + limiter.latency(), 0.0f);
    for (std::size_t at = 0; at < in.size(); at += block) {
        limiter.process(std::span<float>(in.data() + at, std::min(block, in.size() - at)));
    }
    return in;
}

TEST(PeakLimiter, QuietMixesPassBitForBitOnlyDelayed) {
    // Right up to the ceiling, whatever the block size.
    const std::vector<float> in = sine(48000, [](std::size_t n) { return n % 2 ? 0.8912f : 0.3f; });
    for (const std::size_t block : {1u, 7u, 512u}) {
        SCOPED_TRACE(block);
        PeakLimiter limiter(48000);
        EXPECT_EQ(limiter.latency(), 48u);
        const std::vector<float> out = limit(limiter, in, block);
        for (std::size_t n = 0; n < limiter.latency(); ++n) ASSERT_EQ(out[n], 0.0f);
        for (std::size_t n = 0; n < in.size(); ++n) ASSERT_EQ(out[n + limiter.latency()], in[n]) << n;
    }
}

TEST(PeakLimiter, LoudPassagesLeaveAtTheCeilingSmoothlyAndTheGainRecoversToExactlyOne) {
    // 0.3 s at half scale, 0.3 s at 1.8 times full scale (a sudden step), then 1.5 s at half scale.
    const std::size_t loud_from = 14400, loud_to = 28800, length = 100800;
    const std::vector<float> in = sine(length, [&](std::size_t n) { return n >= loud_from && n < loud_to ? 1.8f : 0.5f; });
    PeakLimiter limiter(48000);
    const std::vector<float> out = limit(limiter, in, 480);
    const std::size_t lag = limiter.latency();

    float loudest = 0.0f, loud_part_peak = 0.0f, steepest_gain_step = 0.0f;
    float previous_gain = 1.0f;
    std::size_t previous_n = 0;
    for (std::size_t n = 0; n < length; ++n) {
        const float y = out[n + lag];
        loudest = std::max(loudest, std::abs(y));
        if (n >= loud_from && n < loud_to) loud_part_peak = std::max(loud_part_peak, std::abs(y));
        if (std::abs(in[n]) > 0.05f) {
            const float gain = y / in[n];
            const auto samples = static_cast<float>(n - previous_n);
            steepest_gain_step = std::max(steepest_gain_step, std::abs(gain - previous_gain) / samples);
            previous_gain = gain;
            previous_n = n;
        }
    }
    EXPECT_LE(loudest, PeakLimiter::kCeiling * 1.000001f);
    EXPECT_GT(loud_part_peak, 0.99f * PeakLimiter::kCeiling) << "limited to the ceiling, not below it";
    EXPECT_LT(steepest_gain_step, 0.02f) << "the gain glides over the look-ahead, it does not jump";
    // Before the step the look-ahead already lowers the gain, and not earlier.
    for (std::size_t n = 0; n + lag < loud_from; ++n) ASSERT_EQ(out[n + lag], in[n]) << n;
    // Recovered: identical again within about a second.
    for (std::size_t n = loud_to + 48000; n < length; ++n) ASSERT_EQ(out[n + lag], in[n]) << n;
}

TEST(PeakLimiter, ALoneSpikeIsCaughtInFull) {
    std::vector<float> in(4800, 0.1f);
    in[2000] = 3.0f;
    in[2001] = -2.0f;
    PeakLimiter limiter(44100);
    const std::vector<float> out = limit(limiter, in, 64);
    float loudest = 0.0f;
    for (const float y : out) loudest = std::max(loudest, std::abs(y));
    EXPECT_LE(loudest, PeakLimiter::kCeiling * 1.000001f);
    EXPECT_NEAR(out[2000 + limiter.latency()], PeakLimiter::kCeiling, 1e-5f);
}

TEST(PeakLimiter, APeakJustUnderTheOneBeforeItIsHeldDownUntilItHasLeft) {
    // A loud spike, then, while the gain still holds for it, a second one that needs a hair less:
    // the gain may not recover past what the second one needs before the second one has left.
    for (const std::size_t gap : {1u, 20u, 40u, 47u, 48u, 60u}) {
        SCOPED_TRACE(gap);
        std::vector<float> in(4800, 0.1f);
        in[2000] = 1.2f;
        in[2000 + gap] = 1.1995f;
        PeakLimiter limiter(48000);
        const std::vector<float> out = limit(limiter, in, 64);
        float loudest = 0.0f;
        for (const float y : out) loudest = std::max(loudest, std::abs(y));
        EXPECT_LE(loudest, PeakLimiter::kCeiling * 1.000001f);
    }
}

}  // namespace
