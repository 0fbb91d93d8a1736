/*
 * Follows an ALSA output from discovery to sample data. build_device_list merges name hints and
 * cards into Device values in a fixed order; pick_first_output and open_first walk that list from
 * the front, so the order decides which device wins. open_first also uses a FailedDevices record
 * that its caller must keep between calls, or the retry spacing is lost. The remaining tests cover
 * the device's key and title, and the buffer size, rates, format and bytes sent to it.
 */
#include "audio/backend/device_list.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "audio/backend/output_config.h"
#include "audio/backend/selection.h"

namespace {

using namespace audio::backend;

// Hints come first in their own order, then hw before plughw for the devices of each card. An
// entry whose name a hint already holds is left out: hw:CARD=0,DEV=0 is a hint, so that device
// adds plughw alone.
TEST(DeviceList, HintsFirstThenCardNamesNotAlreadyListed) {
    const std::vector<NameHint> hints = {
        {"null", "Discard all samples", std::nullopt},
        {std::nullopt, "nameless hint is skipped", "Output"},
        {"hw:CARD=0,DEV=0", "HDA Intel, ALC\nDirect hardware device without any conversions", "Output"},
        {"dsnoop:CARD=0", "Mic", "Input"},
    };
    // The two flags of a PCM device are playback and capture. Both set give Direction::Both, one
    // gives that direction, and none drops the device, as with card 2.
    const std::vector<Card> cards = {
        {0, "HDA Intel", {{0, "ALC", true, true}, {3, "HDMI 0", true, false}}},
        {1, std::nullopt, {{0, std::nullopt, false, true}}},
        {2, "USB", {{1, std::nullopt, false, false}}},  // no streams at all: not listed
    };

    // Card 1 has neither a card name nor a PCM name, so its title falls back to the card number.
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

// With one name missing the other stands alone, without a comma. An empty PCM name counts as
// missing, as for card 5.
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

TEST(PickBest, FirstQualifyingOutputThatKeepsWhatItIsGivenWins) {
    // A DiscardTest answers true for a device that throws its samples away. Answering false leaves
    // direction as the one criterion, so "null" may win.
    const DiscardTest keeps_all = [](const Device&) { return false; };
    EXPECT_FALSE(pick_first_output({}, keeps_all).has_value());
    EXPECT_FALSE(pick_first_output({{"mic", "Mic", Direction::Capture}}, keeps_all).has_value());

    const std::vector<Device> list = {
        {"mic", "Mic", Direction::Capture},
        {"null", "Discard all samples", Direction::Both},
        {"first", "First out", Direction::Playback},
        {"second", "Second out", Direction::Both},
    };
    EXPECT_EQ(pick_first_output(list, keeps_all)->name, "null");

    // Discarding is a property of the device whatever its name; only devices up to the winner are asked.
    std::vector<std::string> asked;
    // "mic" does not show up in asked, because the direction is checked before the discard test.
    // The search stops at "second", the first output for which this returns false.
    const DiscardTest by_type = [&asked](const Device& d) {
        asked.push_back(d.name);
        return d.name == "null" || d.name == "first";
    };
    EXPECT_EQ(pick_first_output(list, by_type)->name, "second");
    EXPECT_EQ(asked, (std::vector<std::string>{"null", "first", "second"}));
    EXPECT_FALSE(pick_first_output({list[1]}, by_type).has_value());
}

// A device list with a fake opener that counts what it is asked to open.
struct OpeningFixture {
    // The tests below depend on this order: mic drops out by direction and null by the discard
    // test, which leaves busy, server and spare to be tried in turn.
    std::vector<Device> devices = {
        {"mic", "Mic", Direction::Capture},
        {"null", "Discard all samples", Direction::Both},
        {"busy", "Busy card", Direction::Playback},
        {"server", "Sound server", Direction::Both},
        {"spare", "Spare card", Direction::Playback},
    };
    std::vector<std::string> will_not_open = {"busy"};
    std::vector<std::string> asked;
    // Kept between calls of open(), so that a failure at one time holds the device back at a later
    // one.
    FailedDevices failed;

    // Returns the name of the device that opened at the time now, in seconds, or nothing. ahead_of
    // is a device key; when given, the search ends before that device.
    std::optional<std::string> open(double now, std::optional<std::string> ahead_of = std::nullopt) {
        const auto opened = open_first(
            devices, [](const Device& d) { return d.name == "null"; },
            [this](const Device& d) {
                asked.push_back(d.name);
                return std::find(will_not_open.begin(), will_not_open.end(), d.name) == will_not_open.end();
            },
            failed, now, ahead_of);
        if (!opened) return std::nullopt;
        return opened->name;
    }
};

// A device that failed at time t rests until t + kRetrySpacing, that moment included, and a failed
// retry starts the rest again. Here busy fails at 0 and at kRetrySpacing, so half a second later
// it is still passed over although it would open by then.
TEST(OpenFirst, FallsThroughDevicesThatDoNotOpenAndRetriesThemOnlyEveryFewSeconds) {
    OpeningFixture f;
    EXPECT_EQ(f.open(0.0), "server");
    EXPECT_EQ(f.asked, (std::vector<std::string>{"busy", "server"}));

    // Every frame for the next few seconds: the busy card is not asked again.
    f.asked.clear();
    for (double t = 0.0; t < FailedDevices::kRetrySpacing; t += 1.0 / 60.0) EXPECT_EQ(f.open(t), "server");
    EXPECT_EQ(std::count(f.asked.begin(), f.asked.end(), "busy"), 0);

    // Then once again; when it opens it wins, and is not held back afterwards.
    f.asked.clear();
    EXPECT_EQ(f.open(FailedDevices::kRetrySpacing), "server");
    EXPECT_EQ(f.asked, (std::vector<std::string>{"busy", "server"}));
    f.will_not_open.clear();
    EXPECT_EQ(f.open(FailedDevices::kRetrySpacing + 0.5), "server");
    EXPECT_EQ(f.open(2 * FailedDevices::kRetrySpacing), "busy");
    f.will_not_open = {"busy"};
    EXPECT_EQ(f.open(2 * FailedDevices::kRetrySpacing + 0.1), "server");
}

TEST(OpenFirst, NothingOpensOrOnlyDevicesAheadOfTheOpenOneAreAsked) {
    OpeningFixture f;
    f.will_not_open = {"busy", "server", "spare"};
    EXPECT_FALSE(f.open(0.0).has_value());
    EXPECT_EQ(f.asked, (std::vector<std::string>{"busy", "server", "spare"}));
    f.asked.clear();
    // One second after the failures, so kRetrySpacing has to be more than 1 for this to hold.
    EXPECT_FALSE(f.open(1.0).has_value());
    EXPECT_TRUE(f.asked.empty()) << "all resting after their failure";

    // The device watch, with "spare" open: only what is listed ahead of it is tried.
    OpeningFixture watch;
    watch.will_not_open = {"busy", "server"};
    EXPECT_FALSE(watch.open(0.0, "alsa:spare|Spare card").has_value());
    EXPECT_EQ(watch.asked, (std::vector<std::string>{"busy", "server"}));
    watch.will_not_open.clear();
    EXPECT_EQ(watch.open(FailedDevices::kRetrySpacing, "alsa:spare|Spare card"), "busy");
    watch.asked.clear();
    // Ahead of busy stand mic and null, neither of which qualifies, so the opener is not called.
    EXPECT_FALSE(watch.open(10.0, "alsa:busy|Busy card").has_value());
    EXPECT_TRUE(watch.asked.empty()) << "the open device is the first that may play";

    EXPECT_TRUE(lists_output(f.devices, "alsa:spare|Spare card"));
    EXPECT_FALSE(lists_output(f.devices, "alsa:mic|Mic")) << "capture only";
    EXPECT_FALSE(lists_output(f.devices, "alsa:spare|Other card"));
}

// The key joins "alsa:", the name, "|" and the first description line. Without a description the
// part after "|" is empty and display_name falls back to the name; an empty description is taken
// as given and shows an empty title.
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

// The division by 20 drops the fraction, then the nearest power of two is taken. 48000 / 20 = 2400
// lies 352 from 2048 and 1696 from 4096, giving 2048; 8000 / 20 = 400 lies 112 from 512 and 144
// from 256, giving 512. 39 / 20 counts as 1, not 1.95, and a rate of 0 still yields one frame.
TEST(OutputConfig, BufferIsThePowerOfTwoNearestToATwentiethOfTheRate) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {48000, 2048}, {44100, 2048}, {22050, 1024}, {96000, 4096}, {192000, 8192},
        {8000, 512},   {39, 1},       {0, 1},        {40, 2},       {60, 2},  // 60/20 = 3: tie, smaller
        {120, 4},      {100, 4},  // 6 and 5 lie between 4 and 8
    };
    for (const auto& [rate, frames] : cases) EXPECT_EQ(buffer_frames(rate), frames) << rate;
}

// The last two numbers are the lowest and highest rate. A rate that fills two roles is listed
// once, and 44100 is left out where it lies outside the range, as with 48000 to 48000.
TEST(OutputConfig, FallbackRatesTryHighestThen44100InsideThenLowest) {
    EXPECT_EQ(fallback_rates({2, SampleFormat::S16, 8000, 96000}), (std::vector<std::uint32_t>{96000, 44100, 8000}));
    EXPECT_EQ(fallback_rates({2, SampleFormat::S16, 44100, 48000}), (std::vector<std::uint32_t>{48000, 44100}));
    EXPECT_EQ(fallback_rates({1, SampleFormat::F32, 48000, 48000}), (std::vector<std::uint32_t>{48000}));
}

TEST(OutputConfig, FormatIsFloatElseTheWidestIntegerTheDeviceTakes) {
    using F = SampleFormat;
    // The order in which formats are offered does not count: F32 wins from the middle of the first
    // list.
    const std::pair<std::vector<F>, std::optional<F>> cases[] = {
        {{F::S16, F::F32, F::S32}, F::F32},
        {{F::S16, F::S32}, F::S32},
        {{F::S32}, F::S32},
        {{F::S24}, F::S24},
        {{F::S24Packed, F::S16}, F::S24Packed},
        {{F::S16}, F::S16},
        {{}, std::nullopt},
    };
    for (const auto& [offered, chosen] : cases) {
        const auto accepts = [&offered](F f) { return std::find(offered.begin(), offered.end(), f) != offered.end(); };
        EXPECT_EQ(preferred_format(accepts), chosen);
    }
}

// Integer formats clamp to -1..1, scale by the largest positive value and round. For S16, 0.5 *
// 32767 = 16383.5 becomes 16384, and -1.5 becomes -32767 rather than -32768.
TEST(OutputConfig, ConvertDuplicatesToEveryChannelAndClampsIntegers) {
    const std::vector<float> mono = {0.0f, 0.5f, -1.5f, 2.0f};

    std::vector<unsigned char> f32(mono.size() * 2 * 4);
    convert_samples(mono, 2, SampleFormat::F32, f32);
    const auto* f = reinterpret_cast<const float*>(f32.data());
    // Floats pass through unclamped: -1.5 and 2.0 come out as they went in.
    EXPECT_EQ((std::vector<float>(f, f + 8)), (std::vector<float>{0.0f, 0.0f, 0.5f, 0.5f, -1.5f, -1.5f, 2.0f, 2.0f}));

    std::vector<unsigned char> s16(mono.size() * 3 * 2);
    convert_samples(mono, 3, SampleFormat::S16, s16);
    const auto* i = reinterpret_cast<const std::int16_t*>(s16.data());
    EXPECT_EQ((std::vector<std::int16_t>(i, i + 12)),
              (std::vector<std::int16_t>{0, 0, 0, 16384, 16384, 16384, -32767, -32767, -32767, 32767, 32767, 32767}));

    std::vector<unsigned char> s32(mono.size() * 4);
    convert_samples(mono, 1, SampleFormat::S32, s32);
    const auto* w = reinterpret_cast<const std::int32_t*>(s32.data());
    EXPECT_EQ((std::vector<std::int32_t>(w, w + 4)), (std::vector<std::int32_t>{0, 1073741824, -2147483647, 2147483647}));

    // 24 bits in the low three bytes of a 32-bit word, sign-extended.
    std::vector<unsigned char> s24(mono.size() * 2 * 4);
    convert_samples(mono, 2, SampleFormat::S24, s24);
    const auto* v = reinterpret_cast<const std::int32_t*>(s24.data());
    EXPECT_EQ((std::vector<std::int32_t>(v, v + 8)),
              (std::vector<std::int32_t>{0, 0, 4194304, 4194304, -8388607, -8388607, 8388607, 8388607}));

    // 24 bits packed in three bytes, least significant first.
    std::vector<unsigned char> packed(mono.size() * 2 * 3);
    convert_samples(mono, 2, SampleFormat::S24Packed, packed);
    // The 24-bit values from above, byte by byte: 4194304 is 0x400000, written 00 00 40; -8388607
    // is 0x800001, written 01 00 80; 8388607 is 0x7fffff, written ff ff 7f.
    EXPECT_EQ(packed, (std::vector<unsigned char>{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40,
                                                  0x01, 0x00, 0x80, 0x01, 0x00, 0x80, 0xff, 0xff, 0x7f, 0xff, 0xff, 0x7f}));
}

}  // namespace
