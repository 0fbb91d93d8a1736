// Which device plays, on the ALSA set-ups users have: the system's configuration read first, a
// listed device that does not open, devices that change while the program runs.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "alsa_spy.h"
#include "audio/audio.h"
#include "audio/backend/device_list.h"
#include "audio/backend/selection.h"
#include "audio/tones.h"
#include "capture_device.h"
#include "sound_checks.h"

namespace {

using audio::Audio;
using audio::Tone;
using audio::backend::FailedDevices;
using pomodoro::Activity;
using namespace std::chrono_literals;
using namespace sound_checks;

// The key joins the PCM name and its description, so a changed description alone makes it a
// different device.
constexpr const char* kCaptureKey = "alsa:vesperly_capture|Vesperly capture";
constexpr const char* kMissingKey = "alsa:vesperly_missing|Vesperly missing card";

// The library refers to `track` without owning it, so the vector must outlive the Audio that uses
// it. The activity is ignored: each one gets the same track, and the second function gives empty
// bytes.
audio::SoundLibrary tone_library(const std::vector<unsigned char>& track) {
    return {[&track](Activity) { return assets::Bytes(track); }, [](Activity) { return assets::Bytes{}; }};
}

// The music of these tests: 440 Hz at half of 0.8 times 0.5. True when `s` holds it, and nothing
// else, from `from` for a tenth of a second.
bool music_at(const std::vector<float>& s, std::size_t from) {
    // 4800 samples are a tenth of a second at 48 kHz, in which 440 Hz rises through zero 44 times.
    // Two either way allow for cycles cut at the ends.
    const double crossings = static_cast<double>(rising_zero_crossings(s, from, from + 4800));
    return std::abs(peak(s, from, from + 4800) - 0.2f) < 0.02f && std::abs(crossings - 44.0) <= 2.0;
}

// Checks the listing and the choice of device first, then plays music with a chime over it and
// looks for both in the capture.
TEST(Devices, OnTheUsualSetUpNullIsPassedOverAndMusicAndChimesReachTheDevice) {
    const std::vector<unsigned char> track = fixture("sine440_0.5s.ogg");
    CaptureDevice capture("out.raw", "Vesperly capture", CaptureDevice::Ahead::System);
    const std::vector<audio::backend::Device> list = audio::backend::list_devices();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().name, "null");
    EXPECT_TRUE(audio::backend::discards_samples("null"));
    EXPECT_FALSE(audio::backend::discards_samples("vesperly_capture"));
    // Another real output listed earlier could rightly be chosen instead, so the test is skipped
    // there. Devices after the capture device do not matter.
    for (const audio::backend::Device& device : list) {
        if (device.name == "vesperly_capture") break;
        if (audio::backend::is_output(device) && device.name != "null") {
            GTEST_SKIP() << "this machine's configuration lists a real output (" << device.name << ") first";
        }
    }
    EXPECT_EQ(audio::backend::pick_best()->name, "vesperly_capture");
    {
        // The block ends the Audio before its capture is read.
        audio::Level level{0.8f, false};
        Audio audio(audio::alsa_outputs(), tone_library(track));
        double now = run_frames(audio, level, 0.0, 0.6, Activity::Work);
        EXPECT_EQ(audio.output_key(), kCaptureKey);
        audio.play_pcm(audio::synthesize(Tone::WorkEnd), level);
        run_frames(audio, level, now, 1.2, Activity::Work);
        audio.music_control(false, Activity::Work, level);
        std::this_thread::sleep_for(200ms);
    }
    const std::vector<float> captured = capture.read_left("out.raw");
    const auto onset = first_nonzero(captured);
    ASSERT_TRUE(onset.has_value());
    EXPECT_TRUE(music_at(captured, *onset + 4800));
    // The music alone peaks at 0.2, so anything above 0.5 must come from the chime.
    EXPECT_GT(peak(captured, *onset + 24000, captured.size()), 0.5f) << "the chime over the music";
    // The last tenth of a second holds plain music again, so the music outlasted the chime.
    EXPECT_TRUE(music_at(captured, end_of_sound(captured) - 4800));
}

// Music starts while the preferred card cannot open, then the card comes back under the same key.
// The spy counts the attempts, and the two capture files show which device played before and
// after.
TEST(Devices, ADeviceThatDoesNotOpenIsPassedOverTriedNowAndThenAndTakesOverWhenItIsBack) {
    const std::vector<unsigned char> track = fixture("sine440_0.5s.ogg");
    CaptureDevice capture("out.raw", "Vesperly capture", CaptureDevice::Ahead::MissingCard);
    // pick_best still names the missing card, so falling back to the capture device is left to
    // Audio.
    ASSERT_EQ(audio::backend::device_key(*audio::backend::pick_best()), kMissingKey);
    // The spy counts from the start of the test program, so only the difference belongs to this
    // test.
    const std::size_t opens_before = alsa_spy::opens("vesperly_missing");
    {
        audio::Level level{0.8f, false};
        Audio audio(audio::alsa_outputs(), tone_library(track));
        // Four seconds of frames with music, a chime and the device watch.
        bool chimed = false;
        const double now = run_frames(audio, level, 0.0, 4.0, Activity::Work, [&](double t) {
            if (!chimed && t >= 0.5) {
                audio.play_pcm(audio::synthesize(Tone::BreakEnd), level);
                chimed = true;
            }
            return true;
        });
        EXPECT_EQ(audio.output_key(), kCaptureKey);
        const std::size_t attempts = alsa_spy::opens("vesperly_missing") - opens_before;
        EXPECT_GE(attempts, 1u);
        EXPECT_LE(attempts, 2u) << "a device that does not open is tried every few seconds, not every frame";

        // The card comes back: within a few seconds the watch moves the output, and the music, to it.
        capture.reconfigure("out.raw", "Vesperly capture", CaptureDevice::Ahead::ReturnedCard);
        const double back = now;
        std::optional<double> moved_at;
        run_frames(audio, level, now, 5.0, Activity::Work, [&](double t) {
            if (!moved_at && audio.output_key() == kMissingKey) moved_at = t;
            // Stays true until half a second after the move is first seen, so the returned card
            // captures enough music to check.
            return !moved_at || t - *moved_at < 0.5;
        });
        ASSERT_TRUE(moved_at.has_value());
        // On top of the retry spacing the bound allows for the watch itself, which looks about
        // once a second.
        EXPECT_LT(*moved_at - back, FailedDevices::kRetrySpacing + 1.1);
        EXPECT_EQ(audio.output_key(), kMissingKey);
        EXPECT_EQ(audio.music_activity(), Activity::Work);
        audio.music_control(false, Activity::Work, level);
        std::this_thread::sleep_for(200ms);
    }
    const std::vector<float> before = capture.read_left("out.raw");
    const auto onset = first_nonzero(before);
    ASSERT_TRUE(onset.has_value());
    EXPECT_TRUE(music_at(before, *onset + 4800));
    EXPECT_GT(peak(before, *onset, before.size()), 0.5f) << "the chime";

    // The music went on on the returned card.
    const std::vector<float> returned = capture.read_left("returned.raw");
    // Without any sound there would be no end to count back from in the next check.
    ASSERT_TRUE(first_nonzero(returned).has_value());
    EXPECT_TRUE(music_at(returned, end_of_sound(returned) - 4800));
}

// Passes its own times to device_check, so the watch's one-second spacing can be tested without
// waiting for it.
TEST(DeviceWatch, KeepsTheOutputWhileTheKeyHoldsAndMovesToANewOneWithTheMusic) {
    CaptureDevice capture("first.raw");
    const std::vector<unsigned char> track = fixture("sine440_0.5s.ogg");
    const std::size_t opens_before = alsa_spy::opens("vesperly_capture");
    {
        audio::Level level{0.8f, false};
        Audio audio(audio::alsa_outputs(), tone_library(track));
        audio.device_check(0.0);  // nothing open yet: only the time is recorded
        EXPECT_FALSE(audio.has_output());

        audio.music_control(true, Activity::Work, level);
        ASSERT_TRUE(audio.has_output());
        audio.device_check(1.0);  // same best device
        EXPECT_EQ(audio.output_key(), kCaptureKey);
        std::this_thread::sleep_for(200ms);  // past the music's fade-in

        // The device changes, and its stream fails (and goes on failing while it is closed).
        capture.reconfigure("second.raw", "Vesperly capture B");
        // Must come before the check that moves the output: it marks the streams open at this
        // moment, so the old one fails and the new one does not.
        alsa_spy::break_open_streams();
        std::this_thread::sleep_for(50ms);
        // The last check was at 1.0, so half a second later the new description goes unnoticed; at
        // 2.0 it is seen.
        audio.device_check(1.5);  // not due yet
        EXPECT_EQ(audio.output_key(), kCaptureKey);
        audio.device_check(2.0);
        EXPECT_EQ(audio.output_key(), "alsa:vesperly_capture|Vesperly capture B");
        EXPECT_EQ(audio.music_activity(), Activity::Work);
        run_frames(audio, level, 2.0, 0.3, Activity::Work);

        audio.music_control(false, Activity::Work, level);
        // Lets the music end first, so the chime stands alone at the end of the file.
        std::this_thread::sleep_for(100ms);
        audio.play_pcm(audio::synthesize(Tone::BreakEnd), level);
        wait_until_played(audio);
    }
    // Both descriptions share one PCM name, so the two opens are the first device and its
    // replacement. A third would be a needless reopening.
    EXPECT_EQ(alsa_spy::opens("vesperly_capture") - opens_before, 2u)
        << "the failure of the closed stream does not reopen the new one";
    const std::vector<float> captured = capture.read_left("second.raw");
    const auto onset = first_nonzero(captured);
    ASSERT_TRUE(onset.has_value());
    // 240 samples are 5 ms, about two cycles of 440 Hz, so music at full level already reaches its
    // 0.2 peak there.
    EXPECT_GT(peak(captured, *onset, *onset + 240), 0.15f) << "the music moved on, no fade-in";
    EXPECT_TRUE(music_at(captured, *onset + 2400));
    // The chime is scaled by the volume of 0.8 and lined up by its end. A tolerance of zero
    // demands equal samples, which leftover music would spoil.
    const std::vector<float> chime = scaled(audio::synthesize(Tone::BreakEnd), 0.8f);
    EXPECT_EQ(mismatches(captured, end_of_sound(captured) - chime.size(), chime, 0.0f), 0u);
}

}  // namespace
