#include "audio/backend/device_list.h"

#include <gtest/gtest.h>

#include "audio/backend/output_config.h"
#include "audio/backend/selection.h"

namespace {

using namespace audio::backend;

TEST(DeviceList, HintsFirstThenCardNamesNotAlreadyListed) {
    const std::vector<NameHint> hints = {
        {"null", "Discard all samples", std::nullopt},
        {std::nullopt, "nameless hint is skipped", "Output"},
        {"hw:CARD=0,DEV=0", "HDA Intel, ALC\nDirect hardware device without any conversions", "Output"},
        {"dsnoop:CARD=0", "Mic", "Input"},
    };
    const std::vector<Card> cards = {
        {0, "HDA Intel", {{0, "ALC", true, true}, {3, "HDMI 0", true, false}}},
        {1, std::nullopt, {{0, std::nullopt, false, true}}},
        {2, "USB", {{1, std::nullopt, false, false}}},  // no streams at all: not listed
    };

    const std::vector<Device> expected = {
        {"null", "Discard all samples", Direction::Both},
        {"hw:CARD=0,DEV=0", "HDA Intel, ALC\nDirect hardware device without any conversions", Direction::Playback},
        {"dsnoop:CARD=0", "Mic", Direction::Capture},
        {"plughw:CARD=0,DEV=0", "HDA Intel, ALC\nHardware device with all software conversions", Direction::Both},
        {"hw:CARD=0,DEV=3", "HDA Intel, HDMI 0\nDirect hardware device without any conversions", Direction::Playback},
        {"plughw:CARD=0,DEV=3", "HDA Intel, HDMI 0\nHardware device with all software conversions",
         Direction::Playback},
        {"hw:CARD=1,DEV=0", "Card 1\nDirect hardware device without any conversions", Direction::Capture},
        {"plughw:CARD=1,DEV=0", "Card 1\nHardware device with all software conversions", Direction::Capture},
    };
    EXPECT_EQ(build_device_list(hints, cards), expected);
}

TEST(DeviceList, CardTitleUsesWhicheverNameExists) {
    const std::vector<Card> cards = {
        {4, std::nullopt, {{2, "Only PCM", true, false}}},
        {5, "Only card", {{0, "", true, false}}},
    };
    const std::vector<Device> list = build_device_list({}, cards);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(display_name(list[0]), "Only PCM");
    EXPECT_EQ(list[0].name, "hw:CARD=4,DEV=2");
    EXPECT_EQ(display_name(list[2]), "Only card");
}

TEST(DeviceList, IoidGivesDirectionAndOnlyCaptureDoesNotQualify) {
    const std::vector<NameHint> hints = {
        {"in", std::nullopt, "Input"},
        {"out", std::nullopt, "Output"},
        {"both", std::nullopt, std::nullopt},
    };
    const std::vector<Device> list = build_device_list(hints, {});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(is_output(list[0]));
    EXPECT_TRUE(is_output(list[1]));
    EXPECT_TRUE(is_output(list[2]));
}

TEST(PickBest, FirstQualifyingOutputWins) {
    EXPECT_FALSE(pick_first_output({}).has_value());
    EXPECT_FALSE(pick_first_output({{"mic", "Mic", Direction::Capture}}).has_value());

    const std::vector<Device> list = {
        {"mic", "Mic", Direction::Capture},
        {"first", "First out", Direction::Playback},
        {"second", "Second out", Direction::Both},
    };
    const auto best = pick_first_output(list);
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(best->name, "first");
}

TEST(DeviceKey, HostNameAndFirstDescriptionLine) {
    struct Case {
        Device device;
        const char* key;
        const char* display;
    };
    const Case cases[] = {
        {{"default", "Default ALSA Output (currently PulseAudio Sound Server)", Direction::Both},
         "alsa:default|Default ALSA Output (currently PulseAudio Sound Server)",
         "Default ALSA Output (currently PulseAudio Sound Server)"},
        {{"hw:CARD=0,DEV=0", "HDA Intel, ALC\nDirect hardware device without any conversions", Direction::Both},
         "alsa:hw:CARD=0,DEV=0|HDA Intel, ALC", "HDA Intel, ALC"},
        {{"pipe", std::nullopt, Direction::Playback}, "alsa:pipe|", "pipe"},
        {{"blank", "", Direction::Playback}, "alsa:blank|", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device_key(c.device), c.key);
        EXPECT_EQ(display_name(c.device), c.display);
    }
    // A new first description line is a different device even with the same name.
    EXPECT_NE(device_key({"default", "Speakers\nx", Direction::Both}),
              device_key({"default", "Headphones\nx", Direction::Both}));
}

TEST(OutputConfig, BufferIsThePowerOfTwoNearestToATwentiethOfTheRate) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {48000, 2048}, {44100, 2048}, {22050, 1024}, {96000, 4096}, {192000, 8192},
        {8000, 512},   {39, 1},       {0, 1},        {40, 2},       {60, 2},  // 60/20 = 3: tie, smaller
        {120, 4},      {100, 4},  // 6 and 5 lie between 4 and 8
    };
    for (const auto& [rate, frames] : cases) EXPECT_EQ(buffer_frames(rate), frames) << rate;
}

TEST(OutputConfig, FallbackRatesTryHighestThen44100InsideThenLowest) {
    EXPECT_EQ(fallback_rates({2, SampleFormat::S16, 8000, 96000}), (std::vector<std::uint32_t>{96000, 44100, 8000}));
    EXPECT_EQ(fallback_rates({2, SampleFormat::S16, 44100, 48000}), (std::vector<std::uint32_t>{48000, 44100}));
    EXPECT_EQ(fallback_rates({1, SampleFormat::F32, 48000, 48000}), (std::vector<std::uint32_t>{48000}));
}

TEST(OutputConfig, ConvertDuplicatesToEveryChannelAndClampsIntegers) {
    const std::vector<float> mono = {0.0f, 0.5f, -1.5f, 2.0f};

    std::vector<unsigned char> f32(mono.size() * 2 * 4);
    convert_samples(mono, 2, SampleFormat::F32, f32);
    const auto* f = reinterpret_cast<const float*>(f32.data());
    EXPECT_EQ((std::vector<float>(f, f + 8)), (std::vector<float>{0.0f, 0.0f, 0.5f, 0.5f, -1.5f, -1.5f, 2.0f, 2.0f}));

    std::vector<unsigned char> s16(mono.size() * 3 * 2);
    convert_samples(mono, 3, SampleFormat::S16, s16);
    const auto* i = reinterpret_cast<const std::int16_t*>(s16.data());
    EXPECT_EQ((std::vector<std::int16_t>(i, i + 12)),
              (std::vector<std::int16_t>{0, 0, 0, 16384, 16384, 16384, -32767, -32767, -32767, 32767, 32767, 32767}));
}

}  // namespace
