// The pictures, music tracks and click sounds compiled into the executable, decoded with the
// same libraries the program uses.
#include <gtest/gtest.h>
#include <png.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "assets/assets.h"

namespace {

using pomodoro::Activity;
using pomodoro::SceneId;

// Rows run from the top down without padding, four bytes to a pixel. The pixel at (x, y) starts at
// byte (y * width + x) * 4.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Reads the header first, which gives the size, then decodes into a buffer made to fit. Data that
// libpng cannot read gives an empty result.
std::optional<Picture> decode_png(assets::Bytes bytes) {
    png_image image{};
    // libpng refuses the image when this field is not set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    // Must be set before the buffer is sized, as PNG_IMAGE_SIZE depends on it. libpng converts
    // other layouts to this one, and a picture without alpha comes out opaque. At 512 x 512 the
    // buffer takes 1,048,576 bytes.
    image.format = PNG_FORMAT_RGBA;
    Picture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which the pixel arithmetic in this file relies
    // on.
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

struct Pcm {
    int channels = 0;
    long rate = 0;
    std::vector<float> samples;  // first channel
    // Holds for stereo too, because only one channel is stored: 48000 samples at 48 kHz are one
    // second. A rate of 0 gives 0 instead of a division by zero.
    double seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / static_cast<double>(rate) : 0.0; }
};

// The position must stay within 0 and the size of the data. The read callback subtracts it from
// the size in unsigned arithmetic, which would wrap if it were larger.
struct MemoryStream {
    assets::Bytes bytes;
    std::size_t pos = 0;
};

// Follows fread: the result counts items, not bytes. With 10 bytes left, a request for 4096 items
// of size 1 copies 10 and returns 10; the next returns 0, which means the end.
std::size_t read_memory(void* out, std::size_t size, std::size_t count, void* source) {
    auto* s = static_cast<MemoryStream*>(source);
    const std::size_t n = std::min(size * count, s->bytes.size() - s->pos);
    std::memcpy(out, s->bytes.data() + s->pos, n);
    s->pos += n;
    return size == 0 ? 0 : n / size;
}

// Follows fseek: 0 when moved, -1 when the target lies outside the data, with the position left as
// it was. A target equal to the size is allowed, since vorbisfile seeks to the end and asks for
// the position to learn the length.
int seek_memory(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(source);
    ogg_int64_t base = whence == SEEK_CUR ? static_cast<ogg_int64_t>(s->pos)
                     : whence == SEEK_END ? static_cast<ogg_int64_t>(s->bytes.size())
                                          : 0;
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(s->bytes.size())) return -1;
    s->pos = static_cast<std::size_t>(target);
    return 0;
}

long tell_memory(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->pos); }

std::optional<Pcm> decode_ogg(assets::Bytes bytes) {
    // Must outlive the decoder, whose callbacks get its address.
    MemoryStream stream{bytes};
    OggVorbis_File file;
    // The null entry is the close callback: the bytes are not owned here, so there is nothing to
    // close.
    const ov_callbacks callbacks{read_memory, seek_memory, nullptr, tell_memory};
    if (ov_open_callbacks(&stream, &file, nullptr, 0, callbacks) != 0) return std::nullopt;
    Pcm pcm;
    const vorbis_info* info = ov_info(&file, -1);
    pcm.channels = info->channels;
    pcm.rate = info->rate;
    int section = 0;
    for (;;) {
        float** channels = nullptr;
        // Returns the samples per channel, at most 4096 and often fewer. The buffers belong to the
        // decoder and hold only until the next call, so the samples are copied out at once.
        const long n = ov_read_float(&file, &channels, 4096, &section);
        // A gap in the data is also reported as a negative value, so a damaged file fails as a
        // whole instead of being decoded in part.
        if (n < 0) {
            ov_clear(&file);
            return std::nullopt;
        }
        if (n == 0) break;
        pcm.samples.insert(pcm.samples.end(), channels[0], channels[0] + n);
    }
    ov_clear(&file);
    return pcm;
}

// Decibels relative to full scale: a peak of 1.0 gives 0 and 0.5 gives about -6. The floor of 1e-9
// turns silence into -180 instead of minus infinity. The range is cut off at the end of the
// samples.
float peak_db(const std::vector<float>& samples, std::size_t from, std::size_t count) {
    float peak = 0.0f;
    for (std::size_t i = from; i < std::min(from + count, samples.size()); ++i) peak = std::max(peak, std::abs(samples[i]));
    return 20.0f * std::log10(std::max(peak, 1e-9f));
}

// The mean of the squares is a power, hence the factor 10 and not 20: a constant 0.1 gives 0.01,
// or -20 dB. It needs at least one sample, as it divides by their number. The sum is a double
// because the longest track has about 17.7 million samples, too many to add up accurately in a
// float.
float rms_db(const std::vector<float>& samples) {
    double sum = 0.0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return 10.0f * static_cast<float>(std::log10(std::max(sum / static_cast<double>(samples.size()), 1e-18)));
}

// Average of the red, green and blue channels over a square part of the picture, 0..255.
double mean_brightness(const Picture& p, int x0, int y0, int side) {
    double sum = 0.0;
    for (int y = y0; y < y0 + side; ++y)
        for (int x = x0; x < x0 + side; ++x) {
            // The square must lie wholly inside the picture, as the index is not checked.
            const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
            sum += (px[0] + px[1] + px[2]) / 3.0;
        }
    return sum / (side * side);
}

// --- Scene pictures ---------------------------------------------------------------------------

struct SceneCase {
    SceneId scene;
    const char* name;
};

class ScenePicture : public testing::TestWithParam<SceneCase> {};

TEST_P(ScenePicture, DecodesToAnOpaque512SquareDarkPictureWithABrightCentre) {
    const auto picture = decode_png(assets::scene_picture(GetParam().scene));
    ASSERT_TRUE(picture.has_value());
    ASSERT_EQ(picture->width, 512);
    ASSERT_EQ(picture->height, 512);
    ASSERT_EQ(picture->rgba.size(), 512u * 512u * 4u);
    // Alpha is the fourth byte of each pixel, so the loop starts at 3. The assertion stops at the
    // first bad pixel instead of reporting up to 262,144 of them.
    for (std::size_t i = 3; i < picture->rgba.size(); i += 4) ASSERT_EQ(picture->rgba[i], 255) << "pixel " << i / 4;

    // Dark overall, as the app darkens it further and draws light animation on top...
    EXPECT_LT(mean_brightness(*picture, 0, 0, 512), 100.0);
    // ...but the subject sits in the middle, where the crop keeps it, and shows up.
    EXPECT_GT(mean_brightness(*picture, 128, 128, 256), mean_brightness(*picture, 0, 0, 64));
    // Takes the strongest single channel, not the average, so a pure saturated colour counts as
    // bright.
    std::uint8_t brightest = 0;
    for (std::size_t i = 0; i < picture->rgba.size(); i += 4)
        brightest = std::max({brightest, picture->rgba[i], picture->rgba[i + 1], picture->rgba[i + 2]});
    EXPECT_GT(brightest, 180);
}

INSTANTIATE_TEST_SUITE_P(Assets, ScenePicture,
                         testing::Values(SceneCase{SceneId::Visualizer, "Abstract"}, SceneCase{SceneId::Zen, "Zen"},
                                         SceneCase{SceneId::Growth, "Growth"}, SceneCase{SceneId::Fire, "Fire"}),
                         [](const auto& info) { return std::string{info.param.name}; });

// --- Music tracks -----------------------------------------------------------------------------

struct TrackCase {
    Activity activity;
    const char* name;
    // Expected length. Music may differ from it by 0.5 s, the much shorter clicks by 0.01 s.
    double seconds;
};

class MusicTrack : public testing::TestWithParam<TrackCase> {};

TEST_P(MusicTrack, IsMono48kOfItsLengthWithSoftEndsAndHeadroom) {
    const auto pcm = decode_ogg(assets::music_track(GetParam().activity));
    ASSERT_TRUE(pcm.has_value());
    EXPECT_EQ(pcm->channels, 1);
    EXPECT_EQ(pcm->rate, 48000);
    EXPECT_NEAR(pcm->seconds(), GetParam().seconds, 0.5);
    ASSERT_GT(pcm->samples.size(), 48000u);

    // Copies are played back to back: the seam must be silent, or it clicks.
    const std::size_t ten_ms = 480;
    // The -40 dB limit is a hundredth of full scale. The length check above also keeps the start
    // index of the last 10 ms from wrapping below zero.
    EXPECT_LT(peak_db(pcm->samples, 0, ten_ms), -40.0f);
    EXPECT_LT(peak_db(pcm->samples, pcm->samples.size() - ten_ms, ten_ms), -40.0f);
    EXPECT_LE(peak_db(pcm->samples, 0, pcm->samples.size()), -1.0f);
    // Every track is mastered to about the same loudness, so switching activity keeps the level.
    EXPECT_NEAR(rms_db(pcm->samples), -19.0f, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Assets, MusicTrack,
                         testing::Values(TrackCase{Activity::Work, "Work", 183.6},
                                         TrackCase{Activity::Reading, "Reading", 195.0},
                                         TrackCase{Activity::Surfing, "Surfing", 141.8},
                                         TrackCase{Activity::Meditation, "Meditation", 368.5},
                                         TrackCase{Activity::Study, "Study", 144.0},
                                         TrackCase{Activity::DeepWork, "DeepWork", 164.9},
                                         TrackCase{Activity::Rest, "Rest", 162.7},
                                         TrackCase{Activity::Exercise, "Exercise", 122.4}),
                         [](const auto& info) { return std::string{info.param.name}; });

// --- Click sounds -----------------------------------------------------------------------------

class ClickSound : public testing::TestWithParam<TrackCase> {};

TEST_P(ClickSound, IsAShortMono48kClipThatEndsQuietly) {
    const auto pcm = decode_ogg(assets::click_sound(GetParam().activity));
    ASSERT_TRUE(pcm.has_value());
    EXPECT_EQ(pcm->channels, 1);
    EXPECT_EQ(pcm->rate, 48000);
    EXPECT_NEAR(pcm->seconds(), GetParam().seconds, 0.01);
    ASSERT_GT(pcm->samples.size(), 96u);

    const float peak = peak_db(pcm->samples, 0, pcm->samples.size());
    EXPECT_LE(peak, -1.0f);
    EXPECT_GT(peak, -12.0f) << "audible";
    // 96 samples are the last 2 ms, and -30 dB is about 0.03 of full scale.
    EXPECT_LT(peak_db(pcm->samples, pcm->samples.size() - 96, 96), -30.0f) << "no click at the end";
}

INSTANTIATE_TEST_SUITE_P(Assets, ClickSound,
                         testing::Values(TrackCase{Activity::Work, "Work", 0.165},
                                         TrackCase{Activity::Reading, "Reading", 0.266},
                                         TrackCase{Activity::Surfing, "Surfing", 1.100},
                                         TrackCase{Activity::Study, "Study", 0.290},
                                         TrackCase{Activity::DeepWork, "DeepWork", 0.287},
                                         TrackCase{Activity::Rest, "Rest", 0.654},
                                         TrackCase{Activity::Exercise, "Exercise", 0.252}),
                         [](const auto& info) { return std::string{info.param.name}; });

// Empty data is how a missing clip is reported. Meditation is left out of the table above because
// decoding nothing would fail there.
TEST(ClickSound, MeditationHasNoClipBecauseItsBowlIsSynthesised) {
    EXPECT_TRUE(assets::click_sound(Activity::Meditation).empty());
}

// The recorded alarm sounds repeat while an alarm rings: each a cycle of a few seconds that starts
// and ends in silence (so that its repeats join without a click), as loud as the synthesised Bell
// (-17 dBFS RMS) and with its peaks under the output limiter's ceiling.
TEST(AlarmSound, EachIsAQuietEndedCycleAsLoudAsTheBell) {
    // The names are the keys for looking up the sounds. The size test below has its own copy of
    // this list, so a new recording must be added to both.
    for (const char* name : {"marimba", "music_box", "harp", "sunrise"}) {
        const auto pcm = decode_ogg(assets::alarm_sound(name));
        ASSERT_TRUE(pcm.has_value()) << name;
        EXPECT_EQ(pcm->channels, 1) << name;
        EXPECT_EQ(pcm->rate, 48000) << name;
        EXPECT_GT(pcm->seconds(), 2.5) << name;
        EXPECT_LT(pcm->seconds(), 8.0) << name;
        const std::vector<float>& s = pcm->samples;
        EXPECT_LT(peak_db(s, 0, s.size()), -1.0f) << name;
        EXPECT_NEAR(rms_db(s), -17.0f, 1.5f) << name;
        EXPECT_LT(peak_db(s, s.size() - 480, 480), -50.0f) << name << ": the end of the cycle";
        // Only the first sample is checked, unlike the 10 ms at the end: a note may rise at once,
        // as long as it begins near zero.
        EXPECT_LT(std::abs(s.front()), 0.01f) << name << ": the start of the cycle";
    }
    EXPECT_TRUE(assets::alarm_sound("bell").empty()) << "synthesised";
    EXPECT_TRUE(assets::alarm_sound("glass").empty()) << "synthesised";
}

// The whole set stays small enough to carry in the executable.
TEST(EmbeddedAssets, TogetherWithTheFontsStayUnder20Megabytes) {
    std::size_t total = assets::font_inter_regular().size() + assets::font_inter_medium().size() +
                        assets::font_inter_semibold().size();
    // Counts the compressed bytes as stored, not the decoded size. Scenes and activities come from
    // the program's own lists, so new ones are included without a change here.
    for (SceneId s : pomodoro::kAllScenes) total += assets::scene_picture(s).size();
    for (Activity a : pomodoro::kAllActivities) total += assets::music_track(a).size() + assets::click_sound(a).size();
    for (const char* name : {"marimba", "music_box", "harp", "sunrise"}) total += assets::alarm_sound(name).size();
    EXPECT_LT(total, 20u * 1000u * 1000u);
}

}  // namespace
