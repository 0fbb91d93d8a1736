/*
 * Runs the mixer, its voices and the Ogg reader without a sound card. Sources are queued on a
 * Voice, whose handle controls volume and lifetime, and `run` then pulls mixed frames from the
 * Mixer block by block. Constant input levels let the expected samples be worked out by hand;
 * where resampling or decoding is involved, pitch is measured by counting zero crossings and
 * loudness by the peak.
 */
#include "audio/backend/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numeric>

#include "audio/backend/ogg_source.h"

namespace {

using namespace audio::backend;

std::unique_ptr<Source> block(std::vector<float> samples, std::uint32_t rate = 48000) {
    return std::make_unique<BufferSource>(std::move(samples), rate);
}

// Runs the mixer for `frames` output frames in blocks of `period`.
std::vector<float> run(Mixer& mixer, std::size_t frames, std::uint32_t rate = 48000, std::size_t period = 300) {
    std::vector<float> out(frames);
    for (std::size_t at = 0; at < frames; at += period) {
        // The last block is shortened when `frames` is no multiple of `period`: 12 frames at a
        // period of 5 come as 5, 5 and 2.
        const std::size_t n = std::min(period, frames - at);
        mixer.mix(std::span<float>(out.data() + at, n), rate);
    }
    return out;
}

std::size_t rising_zero_crossings(std::span<const float> s) {
    std::size_t count = 0;
    // Counting only the step from negative to non-negative gives one count per cycle of a sine, so
    // the crossings in one second equal its frequency.
    for (std::size_t i = 1; i < s.size(); ++i) count += (s[i - 1] < 0.0f && s[i] >= 0.0f) ? 1 : 0;
    return count;
}

std::vector<unsigned char> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Voice, PlaysQueueInOrderAtItsVolumeWithLinearFadeIn) {
    Mixer mixer;
    Voice voice = mixer.create_voice();
    voice.set_volume(0.5f);
    voice.append(block(std::vector<float>(8, 1.0f)), 4);
    voice.append(block({0.25f, 0.25f}));
    EXPECT_EQ(voice.len(), 2u);

    // The four-sample fade has gains 0, 1/4, 2/4 and 3/4, which the volume of 0.5 turns into 0,
    // 0.125, 0.25 and 0.375. Blocks of 5 put a block edge inside the first sound and the change to
    // the second sound inside a block.
    const std::vector<float> out = run(mixer, 12, 48000, 5);
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.5f, 0.5f, 0.5f, 0.125f, 0.125f, 0.0f, 0.0f}));
    EXPECT_EQ(voice.len(), 0u);
    // Not detached: the voice stays, silent, ready for more.
    EXPECT_EQ(mixer.voice_count(), 1u);
    voice.append(block({1.0f}));
    EXPECT_EQ(run(mixer, 2), (std::vector<float>{0.5f, 0.0f}));
}

TEST(Voice, DetachedPlaysToItsEndDroppedStopsAtOnce) {
    Mixer mixer;
    {
        Voice detached = mixer.create_voice();
        detached.append(block(std::vector<float>(1000, 0.5f)));
        std::move(detached).detach();
    }
    {
        Voice dropped = mixer.create_voice();
        dropped.append(block(std::vector<float>(1000, 0.25f)));
    }  // handle dropped without detaching
    // Dropping the handle does not yet lower the count; both voices are gone only after the mixer
    // has run.
    EXPECT_EQ(mixer.voice_count(), 2u);

    const std::vector<float> out = run(mixer, 1200);
    for (std::size_t i = 0; i < 1000; ++i) ASSERT_EQ(out[i], 0.5f) << i;
    for (std::size_t i = 1000; i < 1200; ++i) ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(mixer.voice_count(), 0u);
}

TEST(Voice, ReplacingAHandleStopsTheVoiceItHeld) {
    Mixer mixer;
    Voice music = mixer.create_voice();
    music.append(block(std::vector<float>(100, 1.0f)));
    // The assignment gives up the first voice, so its 1.0 must not be heard under the new 0.5.
    music = mixer.create_voice();
    music.append(block(std::vector<float>(100, 0.5f)));
    const std::vector<float> out = run(mixer, 100);
    for (float v : out) ASSERT_EQ(v, 0.5f);
    EXPECT_EQ(mixer.voice_count(), 1u);
}

TEST(Voice, VoicesAreAddedAndVolumeChangesApplyToLaterBlocks) {
    Mixer mixer;
    Voice a = mixer.create_voice();
    Voice b = mixer.create_voice();
    a.append(block(std::vector<float>(400, 0.25f)));
    b.append(block(std::vector<float>(400, -0.5f)));
    b.set_volume(0.5f);
    // The first 200 samples cancel out: 0.25 - 0.5 * 0.5 = 0. With `a` doubled, the other 200 give
    // 0.5 - 0.25 = 0.25.
    std::vector<float> out = run(mixer, 200, 48000, 200);
    for (float v : out) ASSERT_FLOAT_EQ(v, 0.0f);
    a.set_volume(2.0f);
    out = run(mixer, 200, 48000, 200);
    for (float v : out) ASSERT_FLOAT_EQ(v, 0.25f);
}

TEST(Voice, ResamplesToTheOutputRateKeepingPitchAndDuration) {
    // One second of 1 kHz at 48 kHz, played on 44.1 kHz and 96 kHz outputs.
    std::vector<float> sine(48000);
    for (std::size_t n = 0; n < sine.size(); ++n) {
        sine[n] = static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(n) / 48000.0));
    }
    for (std::uint32_t rate : {44100u, 96000u}) {
        SCOPED_TRACE(rate);
        Mixer mixer;
        Voice voice = mixer.create_voice();
        voice.append(block(sine));
        std::move(voice).detach();
        // A tenth of a second more than the sound lasts, so that its end can be found: 48510
        // frames at 44.1 kHz.
        const std::vector<float> out = run(mixer, rate + rate / 10, rate);
        std::size_t last = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (out[i] != 0.0f) last = i;
        }
        EXPECT_NEAR(static_cast<double>(last), rate, 3.0);
        EXPECT_NEAR(static_cast<double>(rising_zero_crossings(std::span<const float>(out.data(), rate))), 1000.0, 2.0);
        float peak = 0.0f;
        for (float v : out) peak = std::max(peak, std::abs(v));
        EXPECT_NEAR(peak, 1.0f, 0.01f);
        EXPECT_EQ(mixer.voice_count(), 0u);
    }
}

TEST(OggSource, DecodesTheFixtureAndRejectsWhatIsNotVorbis) {
    const std::vector<unsigned char> bytes = read_file(VESPERLY_TEST_DATA "/fixtures/sine440_0.5s.ogg");
    ASSERT_FALSE(bytes.empty());

    std::unique_ptr<Source> source = open_ogg(bytes);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->sample_rate(), 48000u);
    std::vector<float> decoded;
    std::vector<float> chunk(1000);
    while (true) {
        const std::size_t n = source->read(chunk);
        decoded.insert(decoded.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
        // The fixture's 24000 samples fill 24 chunks exactly, so it is the 25th read, returning 0,
        // that ends the loop.
        if (n < chunk.size()) break;
    }
    EXPECT_EQ(decoded.size(), 24000u);
    EXPECT_EQ(source->read(chunk), 0u);
    // Half a second of 440 Hz holds 220 cycles.
    EXPECT_NEAR(static_cast<double>(rising_zero_crossings(decoded)), 220.0, 2.0);
    float peak = 0.0f;
    for (float v : decoded) peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 0.5f, 0.05f);

    const std::vector<unsigned char> garbage(4000, 0x5a);
    // Forty bytes keep the genuine start of an Ogg file but are too few for the Vorbis headers, so
    // a matching beginning alone must not be accepted.
    const std::vector<unsigned char> truncated(bytes.begin(), bytes.begin() + 40);
    EXPECT_EQ(open_ogg({}), nullptr);
    EXPECT_EQ(open_ogg(garbage), nullptr);
    EXPECT_EQ(open_ogg(truncated), nullptr);
}

}  // namespace
