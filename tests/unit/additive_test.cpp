#include "audio/backend/additive.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "audio/tones.h"

namespace {

using audio::Tone;
using audio::backend::additive;
using audio::backend::Partial;

// Reference values computed independently in double precision from the tone formula.
struct ToneCase {
    Tone tone;
    std::size_t length;
    float at96;    // half-way through the 4 ms attack
    float at192;   // first sample at full attack
    float at4800;  // 0.1 s in
};

TEST(Tones, LengthsAndSamplesMatchTheFormula) {
    const ToneCase cases[] = {
        {Tone::WorkEnd, 48000, -0.294342614f, -0.0184027816f, 0.461140504f},
        {Tone::BreakEnd, 43200, 0.122008936f, 0.370961382f, -0.276010879f},
        {Tone::Bowl, 105600, 0.276305344f, 0.213324546f, 0.415874677f},
    };
    for (const ToneCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tone));
        const std::vector<float> s = audio::synthesize(c.tone);
        ASSERT_EQ(s.size(), c.length);
        EXPECT_EQ(s[0], 0.0f);
        EXPECT_NEAR(s[96], c.at96, 2e-6);
        EXPECT_NEAR(s[192], c.at192, 2e-6);
        EXPECT_NEAR(s[4800], c.at4800, 2e-5);
    }
}

TEST(Tones, DecayLeavesAboutFivePercentAndPeakStaysUnderTheSumOfAmplitudes) {
    struct Case {
        Tone tone;
        float envelope_end;  // exp(-decay * duration)
        float peak_bound;    // gain * sum of amps
    };
    const Case cases[] = {{Tone::WorkEnd, 0.050f, 0.75f}, {Tone::BreakEnd, 0.056f, 0.70f}, {Tone::Bowl, 0.057f, 1.05f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tone));
        const std::vector<float> s = audio::synthesize(c.tone);
        float peak = 0.0f;
        for (float v : s) peak = std::max(peak, std::abs(v));
        EXPECT_LE(peak, c.peak_bound);
        EXPECT_GT(peak, 0.5f * c.peak_bound);
        // The loudest sample of the last 10 ms sits near the envelope times the partial sum.
        float tail = 0.0f;
        for (std::size_t n = s.size() - 480; n < s.size(); ++n) tail = std::max(tail, std::abs(s[n]));
        EXPECT_LT(tail, c.envelope_end * c.peak_bound * 1.05f);
        EXPECT_GT(tail, c.envelope_end * c.peak_bound * 0.3f);
    }
}

TEST(Additive, AttackRampsLinearlyOverFourMilliseconds) {
    // Without decay and at gain 1 the output is the attack envelope times the sine.
    const std::array<Partial, 1> partials{{{1.0f, 1.0f}}};
    const std::vector<float> s = additive(1000.0f, partials, 0.0f, 1.0f, 400);
    for (std::size_t n : {24u, 48u, 96u, 150u, 192u, 300u}) {
        const float t = static_cast<float>(n) / 48000.0f;
        const float sine = std::sin((1.0f * (1000.0f * 6.2831855f)) * t);
        const float expected_attack = std::min(t / 0.004f, 1.0f);
        EXPECT_FLOAT_EQ(s[n], expected_attack * sine) << n;
    }
}

TEST(Additive, DegenerateInputs) {
    const std::array<Partial, 2> partials{{{1.0f, 1.0f}, {2.0f, 0.5f}}};
    EXPECT_TRUE(additive(392.0f, partials, 3.0f, 0.5f, 0).empty());

    const std::vector<float> silent = additive(392.0f, std::span<const Partial>{}, 3.0f, 0.5f, 1000);
    ASSERT_EQ(silent.size(), 1000u);
    for (float v : silent) ASSERT_EQ(v, 0.0f);

    const std::vector<float> zero_gain = additive(392.0f, partials, 3.0f, 0.0f, 500);
    for (float v : zero_gain) ASSERT_EQ(v, 0.0f);
}

TEST(Additive, PartialsAreSummedInOrderAtTheirRatios) {
    // Two partials equal the sum of each alone (same envelope, same gain).
    const std::array<Partial, 2> both{{{1.0f, 1.0f}, {2.76f, 0.35f}}};
    const std::array<Partial, 1> first{{{1.0f, 1.0f}}};
    const std::array<Partial, 1> second{{{2.76f, 0.35f}}};
    const auto a = additive(110.0f, both, 1.3f, 0.5f, 2000);
    const auto b = additive(110.0f, first, 1.3f, 0.5f, 2000);
    const auto c = additive(110.0f, second, 1.3f, 0.5f, 2000);
    for (std::size_t n = 0; n < a.size(); ++n) ASSERT_NEAR(a[n], b[n] + c[n], 1e-6) << n;
}

}  // namespace
