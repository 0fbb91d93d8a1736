// The user's own sound files through the tests' capturing device: alarms ring them looped, at their
// pitch, rising and at the alarm's volume; timers play them once; a file that cannot be played
// rings the built-in sound and says so once; a preview stops when it is told.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "audio/tones.h"
#include "capture_device.h"
#include "sound_checks.h"
#include "tone_files.h"

namespace {

using audio::Audio;
using audio::BuiltInSound;
using audio::Sound;
using namespace std::chrono_literals;
using sound_checks::peak;
using sound_checks::rising_zero_crossings;

constexpr std::size_t kRate = 48000;

// Frames at 100 Hz for `secs`, running the alert's upkeep as the frame cycle does.
void frames(Audio& audio, audio::Level level, double secs) {
    const auto begin = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - begin < std::chrono::duration<double>(secs)) {
        audio.alert_control(level);
        std::this_thread::sleep_for(10ms);
    }
}

std::size_t first_sound(const std::vector<float>& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) > 1e-4f) return i;
    }
    return s.size();
}

std::size_t end_of_sound(const std::vector<float>& s) {
    for (std::size_t i = s.size(); i > 0; --i) {
        if (std::abs(s[i - 1]) > 1e-4f) return i;
    }
    return 0;
}

// Waits (bounded) until the streams of the files played are let go.
void wait_until_streams_end(const Audio& audio) {
    for (int i = 0; i < 200 && audio.streaming_files() > 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(audio.streaming_files(), 0u);
}

TEST(UserSound, AWavAlarmRingsAtItsPitchLoopedRisingAndAtTheAlarmVolume) {
    tone_files::Folder dir;
    const std::string path = (dir / "wake.wav").string();
    // 0.4 s of 660 Hz at 44.1 kHz in stereo: 264 whole periods, so that the loops join seamlessly.
    ASSERT_TRUE(tone_files::write(path, {.hz = 660.0, .seconds = 0.4, .rate = 44100, .channels = 2}));
    CaptureDevice capture("out.raw");
    double first_sound_secs = 0.0;
    {
        const audio::Level level{0.8f, false};
        Audio audio(audio::alsa_outputs());
        const auto asked = std::chrono::steady_clock::now();
        audio.start_alert(Sound{BuiltInSound::Bell, path}, level, 0.5);
        const double opened = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
        frames(audio, level, 1.6);
        audio.stop_alert();
        const std::vector<float> head = capture.read_left("out.raw");
        first_sound_secs = opened + static_cast<double>(first_sound(head)) / kRate;
        wait_until_streams_end(audio);
    }
    std::printf("first sound of the file %.3f s after the alarm asked for it\n", first_sound_secs);
    const std::vector<float> captured = capture.read_left("out.raw");
    const std::size_t first = first_sound(captured);
    const std::size_t end = end_of_sound(captured);
    ASSERT_GT(end, first + kRate) << "too little was played";
    // At 660 Hz across three loops of the file, with no gap where it starts again.
    const std::size_t settled = first + kRate * 6 / 10;
    EXPECT_NEAR(static_cast<double>(rising_zero_crossings(captured, settled, settled + kRate / 2)), 330.0, 3.0);
    for (std::size_t at = first + kRate / 10; at + 480 < end - 480; at += 480) {
        ASSERT_GT(peak(captured, at, at + 480), 0.05f) << "gap at " << (at - first) / 48 << " ms";
    }
    // Rising from silence over half a second from the alarm's start (the moments the file took to
    // open count), then at the volume: 0.5 at 0.8.
    EXPECT_LT(peak(captured, first, first + kRate / 20), 0.12f);
    EXPECT_NEAR(peak(captured, settled, settled + kRate / 2), 0.4f, 0.02f);
}

TEST(UserSound, AnOggTimerPlaysOnceAtItsPitch) {
    tone_files::Folder dir;
    const std::string path = (dir / "done.ogg").string();
    ASSERT_TRUE(tone_files::write(path, {.hz = 880.0, .seconds = 0.6, .rate = 48000, .channels = 1,
                                         .format = SF_FORMAT_OGG | SF_FORMAT_VORBIS}));
    CaptureDevice capture("out.raw");
    {
        Audio audio(audio::alsa_outputs());
        audio.play_once(Sound{BuiltInSound::Glass, path}, {1.0f, false});
        sound_checks::wait_until_played(audio);
        wait_until_streams_end(audio);
    }
    const std::vector<float> captured = capture.read_left("out.raw");
    const std::size_t first = first_sound(captured);
    const std::size_t end = end_of_sound(captured);
    ASSERT_LT(first, end);
    EXPECT_NEAR(static_cast<double>(end - first) / kRate, 0.6, 0.03) << "once through";
    EXPECT_NEAR(static_cast<double>(rising_zero_crossings(captured, first + 2400, first + 2400 + kRate / 2)), 440.0, 3.0);
    EXPECT_NEAR(peak(captured, first + 2400, end - 2400), 0.5f, 0.03f);
}

TEST(UserSound, AMissingFileRingsTheBellAndSaysSoOnce) {
    tone_files::Folder dir;
    const std::string gone = (dir / "unplugged" / "wake.flac").string();
    CaptureDevice capture("out.raw");
    testing::internal::CaptureStderr();
    {
        const audio::Level level{0.8f, false};
        Audio audio(audio::alsa_outputs());
        audio.start_alert(Sound{BuiltInSound::Bell, gone}, level, 0.0);
        frames(audio, level, 1.0);
        audio.stop_alert();
        // The next ring of the same alarm: the same cause, not told again.
        audio.start_alert(Sound{BuiltInSound::Bell, gone}, level, 0.0);
        frames(audio, level, 0.3);
        audio.stop_alert();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vesperly: alarm sound " + gone + ": No such file or directory\n");
    const std::vector<float> captured = capture.read_left("out.raw");
    const std::size_t first = first_sound(captured);
    ASSERT_LT(first + kRate / 2, captured.size()) << "the Bell rang";
    // The Bell, sample for sample (its first sample is 0), at the alarm's volume.
    const std::vector<float> bell = sound_checks::scaled(audio::synthesize(audio::Tone::Alarm), 0.8f);
    std::vector<float> head(bell.begin(), bell.begin() + kRate / 2);
    EXPECT_LT(sound_checks::mismatches(captured, first - 1, head, 1e-4f), 10u);
}

TEST(UserSound, APreviewStopsAtOnceAndTellsTheEditorWhatIsWrongWithItsFile) {
    tone_files::Folder dir;
    const std::string path = (dir / "song.wav").string();
    ASSERT_TRUE(tone_files::write(path, {.hz = 440.0, .seconds = 3.0, .rate = 48000, .channels = 1}));
    tone_files::write_text(dir / "notes.txt", "words");
    CaptureDevice capture("out.raw");
    testing::internal::CaptureStderr();
    double played = 0.0;
    {
        const audio::Level level{1.0f, false};
        Audio audio(audio::alsa_outputs());
        const auto begin = std::chrono::steady_clock::now();
        audio.start_preview(Sound{BuiltInSound::Bell, path}, level);
        EXPECT_TRUE(audio.preview_playing());
        std::this_thread::sleep_for(400ms);
        audio.stop_preview();  // the editor closed
        played = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        EXPECT_FALSE(audio.preview_playing());

        audio.start_preview(Sound{BuiltInSound::Bell, (dir / "notes.txt").string()}, level);
        for (int i = 0; i < 100 && !audio.preview_problem(); ++i) std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(audio.preview_problem().has_value());
        EXPECT_EQ(audio.preview_problem()->rfind("not a sound file", 0), 0u) << *audio.preview_problem();
        audio.stop_preview();
        frames(audio, level, 0.1);
        wait_until_streams_end(audio);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the editor shows it";
    const std::vector<float> captured = capture.read_left("out.raw");
    const std::size_t first = first_sound(captured);
    ASSERT_LT(first, captured.size());
    // Of the 3 s file only what played until the stop, within the output's buffer of it.
    std::size_t end = first;
    while (end < captured.size() && peak(captured, end, end + 480) > 0.1f) end += 480;
    EXPECT_LT(static_cast<double>(end - first) / kRate, played + 0.15);
}

}  // namespace
