#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/tones.h"

namespace {

using audio::Tone;

float peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float p = 0.0f;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

// Rising zero crossings per second over [from, to): the pitch of a clean tone.
double pitch(const std::vector<float>& s, std::size_t from, std::size_t to) {
    std::size_t count = 0;
    for (std::size_t i = from + 1; i < to; ++i) count += (s[i - 1] < 0.0f && s[i] >= 0.0f);
    return static_cast<double>(count) * 48000.0 / static_cast<double>(to - from);
}

TEST(AlertTones, AlarmCycleIsFourStrikesAndLoopsWithoutASeam) {
    const std::vector<float> s = audio::synthesize(Tone::Alarm);
    ASSERT_EQ(s.size(), 72000u);  // 1.5 s
    EXPECT_EQ(s.front(), 0.0f);
    // Each strike starts loud, 0.2 s apart, and the cycle ends in near silence, so that copies
    // played back to back join without a click.
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(peak(s, k * 9600 + 200, k * 9600 + 1200), 0.3f);
    }
    EXPECT_LT(peak(s, 9600 * 3 + 24000, s.size()), 1e-6f) << "the pause after the last strike";
    EXPECT_LT(peak(s, 0, s.size()), 0.9f);
    EXPECT_NEAR(pitch(s, 200, 9600), 880.0, 12.0);
}

TEST(AlertTones, TimerChimeIsItsOwnShortFallingPair) {
    const std::vector<float> s = audio::synthesize(Tone::TimerEnd);
    ASSERT_EQ(s.size(), 60000u);  // 1.25 s
    EXPECT_EQ(s.front(), 0.0f);
    EXPECT_NEAR(pitch(s, 200, 12000), 1318.5, 15.0);
    EXPECT_GT(peak(s, 12000, 13000), 0.2f) << "the second strike";
    EXPECT_LT(peak(s, 0, s.size()), 0.9f);
    EXPECT_LT(peak(s, s.size() - 480, s.size()), 0.01f);
}

}  // namespace
