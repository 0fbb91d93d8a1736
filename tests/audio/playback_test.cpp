/*
 * Plays sounds through Audio into a CaptureDevice, which records the output in a raw file, and
 * compares the recording with what was asked for. The capture is created first, so that it is
 * there when Audio looks for a device. Where a recording is examined, Audio lives in an inner
 * scope and is destroyed before the file is read. Synthesised tones are compared sample by sample,
 * while decoded clips and music are judged by length, peak and zero crossings. The music tests
 * also drive Audio frame by frame, because its queue is topped up from there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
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
using pomodoro::Activity;
using namespace std::chrono_literals;
using namespace sound_checks;

// The other tests here depend on this: if another device were picked, their sound would go there
// and the capture file would hold nothing to compare.
TEST(CaptureDevice, IsTheFirstDeviceAndQualifiesAsOutput) {
    CaptureDevice capture("unused.raw");
    const std::vector<audio::backend::Device> list = audio::backend::list_devices();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().name, "vesperly_capture");
    EXPECT_EQ(list.front().direction, audio::backend::Direction::Playback);

    const auto best = audio::backend::pick_best();
    ASSERT_TRUE(best.has_value());
    // The key joins the backend, the device name and the description: "alsa:", then
    // "vesperly_capture", "|" and "Vesperly capture".
    EXPECT_EQ(audio::backend::device_key(*best), "alsa:vesperly_capture|Vesperly capture");
}

TEST(Playback, EachToneArrivesWhole) {
    // `play` makes the sound through the public calls, and `tone` names what must come out. The
    // third case thereby shows that a meditation click is the synthesised bowl, with no clip
    // supplied.
    struct Case {
        const char* name;
        Tone tone;
        std::function<void(Audio&, audio::Level)> play;
    };
    const Case cases[] = {
        {"work end", Tone::WorkEnd, [](Audio& a, audio::Level level) { a.play_pcm(audio::synthesize(Tone::WorkEnd), level); }},
        {"break end", Tone::BreakEnd, [](Audio& a, audio::Level level) { a.play_pcm(audio::synthesize(Tone::BreakEnd), level); }},
        {"bowl by a meditation click", Tone::Bowl, [](Audio& a, audio::Level level) { a.play_click(Activity::Meditation, level); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureDevice capture("out.raw");
        {
            audio::Level level{0.8f, false};
            Audio audio(audio::alsa_outputs());
            c.play(audio, level);
            EXPECT_EQ(audio.output_key(), "alsa:vesperly_capture|Vesperly capture");
            // Destroying Audio earlier would cut the tone short, so the test waits before the
            // scope ends.
            wait_until_played(audio);
        }
        const std::vector<float> captured = capture.read_left("out.raw");
        const std::vector<float> expected = scaled(audio::synthesize(c.tone), 0.8f);
        // The tone's first sample is an exact zero, so it starts just before the first sound.
        const auto onset = first_nonzero(captured);
        ASSERT_TRUE(onset.has_value());
        const std::size_t start = *onset - 1;
        // Length, pitch and gain at once: every sample as synthesised, at the volume.
        EXPECT_EQ(mismatches(captured, start, expected, 0.0f), 0u);
        EXPECT_FALSE(first_nonzero(captured, start + expected.size()).has_value()) << "sound after the tone's end";
    }
}

TEST(Playback, OverlappingSoundsAreMixedAndNeitherIsCutOff) {
    CaptureDevice capture("out.raw");
    {
        audio::Level level{0.6f, false};
        Audio audio(audio::alsa_outputs());
        audio.play_pcm(audio::synthesize(Tone::WorkEnd), level);
        // The pause lets the first chime get under way, so the second one starts in the middle of
        // it and not on the same frame.
        std::this_thread::sleep_for(300ms);
        audio.play_pcm(audio::synthesize(Tone::BreakEnd), level);
        EXPECT_EQ(audio.playing_voices(), 2u);
        wait_until_played(audio);
    }
    std::vector<float> captured = capture.read_left("out.raw");
    const std::vector<float> first = scaled(audio::synthesize(Tone::WorkEnd), 0.6f);
    const std::vector<float> second = scaled(audio::synthesize(Tone::BreakEnd), 0.6f);

    const auto onset = first_nonzero(captured);
    ASSERT_TRUE(onset.has_value());
    const std::size_t start = *onset - 1;
    ASSERT_GE(captured.size(), start + first.size());
    // Subtracting the first tone leaves the second one only while the mix is a plain sum. The
    // volume of 0.6 therefore has to keep the overlap under the limiter's ceiling.
    for (std::size_t n = 0; n < first.size(); ++n) captured[start + n] -= first[n];

    // What is left is the second sound alone, starting while the first still played.
    const auto second_onset = first_nonzero(captured);
    ASSERT_TRUE(second_onset.has_value());
    const std::size_t second_start = *second_onset - 1;
    EXPECT_GT(second_start, start);
    EXPECT_LT(second_start, start + first.size());
    // Adding and then subtracting floats leaves rounding errors, hence the small tolerance where a
    // lone tone is compared exactly.
    EXPECT_EQ(mismatches(captured, second_start, second, 1e-6f), 0u);
    EXPECT_FALSE(first_nonzero(captured, second_start + second.size()).has_value());
}

TEST(Playback, MutedPlaysNothingAndOpensNoOutput) {
    CaptureDevice capture("out.raw");
    const std::vector<unsigned char> clip = fixture("sine660_0.3s.ogg");
    // Both entries return a decodable clip, so the silence must come from muting and not from a
    // lack of sounds.
    audio::SoundLibrary library{[&clip](Activity) { return assets::Bytes(clip); },
                                [&clip](Activity) { return assets::Bytes(clip); }};
    audio::Level level{0.8f, true};
    Audio audio(audio::alsa_outputs(), library);
    audio.play_pcm(audio::synthesize(Tone::WorkEnd), level);
    audio.play_click(Activity::Work, level);
    audio.play_click(Activity::Meditation, level);
    audio.music_control(true, Activity::Work, level);
    // The periodic device check must not open an output either while nothing is to be heard.
    audio.device_check(0.0);
    EXPECT_FALSE(audio.has_output());
    EXPECT_FALSE(audio.music_activity().has_value());
    // A capture file would betray an output that was opened and closed again, which has_output()
    // alone cannot show.
    EXPECT_FALSE(std::filesystem::exists(capture.path("out.raw")));
}

TEST(Playback, ZeroVolumeStillOpensTheOutputButIsSilent) {
    CaptureDevice capture("out.raw");
    {
        audio::Level level{0.0f, false};
        Audio audio(audio::alsa_outputs());
        audio.play_pcm(audio::synthesize(Tone::WorkEnd), level);
        EXPECT_TRUE(audio.has_output());
        wait_until_played(audio);
    }
    const std::vector<float> captured = capture.read_left("out.raw");
    // More than a second of frames shows that the stream really ran, so the silence is recorded
    // and not merely an empty file.
    EXPECT_GT(captured.size(), 48000u);
    EXPECT_FALSE(first_nonzero(captured).has_value());
}

TEST(Playback, ClickPlaysTheActivityClipAtFullVolumeWithAShortFadeIn) {
    CaptureDevice capture("out.raw");
    const std::vector<unsigned char> clip = fixture("sine660_0.3s.ogg");
    const std::vector<unsigned char> garbage(3000, 0x33);
    audio::SoundLibrary library{[](Activity) { return assets::Bytes{}; },
                                [&](Activity a) { return assets::Bytes(a == Activity::Rest ? garbage : clip); }};
    {
        audio::Level level{0.8f, false};
        Audio audio(audio::alsa_outputs(), library);
        // The undecodable clip goes first, to show that it leaves no voice behind and does not
        // keep the next click from playing.
        audio.play_click(Activity::Rest, level);  // undecodable: nothing
        EXPECT_EQ(audio.playing_voices(), 0u);
        audio.play_click(Activity::Work, level);
        wait_until_played(audio);
    }
    const std::vector<float> captured = capture.read_left("out.raw");
    const auto onset = first_nonzero(captured);
    ASSERT_TRUE(onset.has_value());
    const std::size_t end = end_of_sound(captured);
    // 0.3 s at 48 kHz is 14400 frames; the tolerance covers samples near the edges that are too
    // quiet to mark the start or end exactly.
    EXPECT_NEAR(static_cast<double>(end - *onset), 14400.0, 100.0);  // 0.3 s
    // Measuring starts 2400 frames (50 ms) in, well after the fade.
    EXPECT_NEAR(peak(captured, *onset + 2400, end), 0.4f, 0.04f);    // 0.5 in the clip, volume 0.8
    // The ramp is 240 frames long, so after 60 the gain is a quarter and the peak about 0.4 / 4 =
    // 0.1.
    EXPECT_LT(peak(captured, *onset, *onset + 60), 0.15f);            // first quarter of the 5 ms ramp
    // 9600 frames are 0.2 s, and 0.2 * 660 = 132 cycles.
    EXPECT_NEAR(static_cast<double>(rising_zero_crossings(captured, *onset, *onset + 9600)), 132.0, 2.0);
}

TEST(Playback, LoudOverlapsAreLimitedBelowFullScaleQuietOnesPassUntouched) {
    CaptureDevice capture("out.raw");
    {
        audio::Level level{1.0f, false};
        Audio audio(audio::alsa_outputs());
        // Alone the work-end chime stays under -1 dBFS; the bowl and the break-end chime on top of
        // it would sum to well over full scale.
        audio.play_pcm(audio::synthesize(Tone::WorkEnd), level);
        std::this_thread::sleep_for(300ms);
        audio.play_pcm(audio::synthesize(Tone::Bowl), level);
        audio.play_pcm(audio::synthesize(Tone::BreakEnd), level);
        wait_until_played(audio);
    }
    const std::vector<float> captured = capture.read_left("out.raw");
    const std::vector<float> alone = audio::synthesize(Tone::WorkEnd);
    const auto onset = first_nonzero(captured);
    ASSERT_TRUE(onset.has_value());
    const std::size_t start = *onset - 1;
    // Untouched, to the bit, until the loud part comes near.
    EXPECT_EQ(mismatches(captured, start, std::vector<float>(alone.begin(), alone.begin() + 9600), 0.0f), 0u);
    const float loudest = peak(captured, 0, captured.size());
    // The ceiling of -1 dBFS is 10^(-1/20), about 0.8913 of full scale.
    EXPECT_LE(loudest, 0.8913f);
    EXPECT_GT(loudest, 0.85f) << "limited to the ceiling, not turned down as a whole";
}

TEST(Playback, AnIntegerOnlyDeviceGetsSigned32BitSamples) {
    CaptureDevice capture("out.raw", "Vesperly capture", CaptureDevice::Ahead::IntegerInput);
    {
        audio::Level level{0.8f, false};
        Audio audio(audio::alsa_outputs());
        audio.play_pcm(audio::synthesize(Tone::BreakEnd), level);
        // The integer device is listed ahead of the usual capture, so it is the one that must be
        // chosen.
        EXPECT_EQ(audio.output_key(), "alsa:vesperly_integer|Vesperly integer capture");
        wait_until_played(audio);
    }
    const std::vector<std::int32_t> captured = capture.read_left_s32("out.raw");
    const std::vector<float> tone = scaled(audio::synthesize(Tone::BreakEnd), 0.8f);
    const auto onset = std::find_if(captured.begin(), captured.end(), [](std::int32_t v) { return v != 0; });
    ASSERT_NE(onset, captured.end());
    const auto start = static_cast<std::size_t>(onset - captured.begin()) - 1;
    ASSERT_GE(captured.size(), start + tone.size());
    std::size_t bad = 0;
    for (std::size_t n = 0; n < tone.size(); ++n) {
        // The product is formed in double because a float's 24-bit significand cannot hold every
        // 32-bit value. For example, 0.5 gives 1073741823.5, which llround takes to 1073741824.
        const auto expected = static_cast<std::int32_t>(std::llround(static_cast<double>(tone[n]) * 2147483647.0));
        bad += captured[start + n] != expected;
    }
    EXPECT_EQ(bad, 0u) << "every sample at full 32-bit precision";
}

TEST(Music, PlaysOnWhenAChimeReopensTheOutput) {
    CaptureDevice capture("out.raw");
    const std::vector<unsigned char> track = fixture("sine440_0.5s.ogg");
    audio::SoundLibrary library{[&](Activity) { return assets::Bytes(track); }, [](Activity) { return assets::Bytes{}; }};
    // Other tests open the same device, so the opens are counted as a difference from this
    // starting value.
    const std::size_t opens_before = alsa_spy::opens("vesperly_capture");
    {
        audio::Level level{0.8f, false};
        Audio audio(audio::alsa_outputs(), library);
        double now = run_frames(audio, level, 0.0, 0.5, Activity::Work);
        // The stream fails and keeps failing while it is being closed: the chime of the next frame
        // reopens the output, before the frame looks at the music.
        alsa_spy::break_open_streams();
        // The pause gives the broken stream time to be noticed before the chime asks for an
        // output.
        std::this_thread::sleep_for(50ms);
        audio.play_pcm(audio::synthesize(Tone::WorkEnd), level);
        now = run_frames(audio, level, now, 1.5, Activity::Work);
        // The music must count as still running after the reopening, without having been switched
        // off and on.
        EXPECT_EQ(audio.music_activity(), Activity::Work);
        audio.music_control(false, Activity::Work, level);
        std::this_thread::sleep_for(200ms);
    }
    // One open at the start and one for the chime; a third would mean that the music had reopened
    // the output once more.
    EXPECT_EQ(alsa_spy::opens("vesperly_capture") - opens_before, 2u) << "one reopen, not two";

    // The reopened capture holds the chime over the music, and the music after it: 440 Hz at half
    // of 0.8 times 0.5.
    const std::vector<float> captured = capture.read_left("out.raw");
    const auto onset = first_nonzero(captured);
    ASSERT_TRUE(onset.has_value());
    const std::size_t end = end_of_sound(captured);
    // With over 72000 frames (1.5 s) of sound, the 14400 frames measured next come from the far
    // end of the recording, where only music is left.
    ASSERT_GT(end, *onset + 48000 * 3 / 2);
    EXPECT_NEAR(peak(captured, end - 14400, end), 0.2f, 0.02f);
    // 14400 frames are 0.3 s, and 0.3 * 440 = 132 cycles.
    EXPECT_NEAR(static_cast<double>(rising_zero_crossings(captured, end - 14400, end)), 132.0, 3.0);
}

TEST(Music, StartsLoopsFollowsTheVolumeAndStops) {
    CaptureDevice capture("out.raw");
    const std::vector<unsigned char> track = fixture("sine440_0.5s.ogg");
    const std::vector<unsigned char> empty;
    // Only Work has a track; the empty bytes for the others stand for one that cannot be decoded.
    audio::SoundLibrary library{[&](Activity a) { return assets::Bytes(a == Activity::Work ? track : empty); },
                                [](Activity) { return assets::Bytes{}; }};
    {
        audio::Level level{0.8f, false};
        Audio audio(audio::alsa_outputs(), library);
        // A track that cannot be decoded starts nothing.
        audio.music_control(true, Activity::Reading, level);
        EXPECT_FALSE(audio.music_activity().has_value());

        audio.music_control(true, Activity::Work, level);
        EXPECT_EQ(audio.music_activity(), Activity::Work);
        // Two copies are queued from the start, so the second can follow the first without waiting
        // for a frame to supply it.
        EXPECT_EQ(audio.music_queue_len(), 2u);

        // Frames at 100 Hz for 2 s of a 0.5 s track: the device watch tops the queue up.
        bool topped_up = false;
        run_frames(audio, level, 0.0, 2.0, Activity::Work, [&](double now) {
            if (now >= 1.5) level.volume = 0.4f;
            // The result is latched, because a queue of three is only there until the copy in play
            // has ended.
            topped_up = topped_up || audio.music_queue_len() == 3;
            // An empty queue at any frame would mean a gap in the music.
            EXPECT_GE(audio.music_queue_len(), 1u);
            return true;
        });
        EXPECT_TRUE(topped_up);
        EXPECT_TRUE(audio.has_output());

        audio.music_control(false, Activity::Work, level);
        EXPECT_FALSE(audio.music_activity().has_value());
        EXPECT_EQ(audio.music_queue_len(), 0u);
        // Audio is kept alive a little longer so that the silence after the stop is recorded too.
        std::this_thread::sleep_for(300ms);
    }
    const std::vector<float> captured = capture.read_left("out.raw");
    const auto onset = first_nonzero(captured);
    ASSERT_TRUE(onset.has_value());
    const std::size_t end = end_of_sound(captured);
    // Played through the 2 s of frames, well past one copy of the track, then stopped.
    EXPECT_GT(static_cast<double>(end - *onset) / 48000.0, 1.8);
    // Silence after the stop, until the output rests: a buffer (2048 frames) and more.
    EXPECT_GT(captured.size() - end, 2048u) << "silence after the stop";
    // Continuous: 440 Hz throughout, with no gap between the copies.
    const std::size_t s = *onset;
    const std::size_t looped = s + 48000 * 17 / 10;
    // 1.7 s of 440 Hz are 748 cycles; a gap or a jump between the copies would shift the count.
    EXPECT_NEAR(static_cast<double>(rising_zero_crossings(captured, s, looped)), 440.0 * 1.7, 6.0);
    // Each window of 480 frames (10 ms) holds more than four cycles, so its peak comes close to
    // the sine's amplitude. Even the halved volume gives about 0.1, far above the 0.02 that marks
    // a gap.
    for (std::size_t at = s; at + 480 < looped; at += 480) {
        ASSERT_GT(peak(captured, at, at + 480), 0.02f) << "gap at " << (at - s) / 48 << " ms";
    }
    // Half the volume: 0.5 in the track at 0.4, then at 0.2 after the change; 20 ms fade-in.
    EXPECT_NEAR(peak(captured, s + 4800, s + 48000), 0.2f, 0.02f);
    // The last 12000 frames are 0.25 s, which lies within the half second played after the volume
    // change at 1.5 s.
    EXPECT_NEAR(peak(captured, end - 12000, end), 0.1f, 0.01f);
    // The fade lasts 960 frames, so within the first 240 the gain stays under a quarter: 0.2 / 4 =
    // 0.05.
    EXPECT_LT(peak(captured, s, s + 240), 0.06f);
}

TEST(Music, MutingStopsItAndUnmutingStartsItAgain) {
    CaptureDevice capture("out.raw");
    const std::vector<unsigned char> track = fixture("sine440_0.5s.ogg");
    audio::SoundLibrary library{[&](Activity) { return assets::Bytes(track); }, [](Activity) { return assets::Bytes{}; }};
    audio::Level level{0.8f, false};
    // This test reads only the state that Audio reports, so it neither waits for the sound nor
    // opens the capture file.
    Audio audio(audio::alsa_outputs(), library);
    audio.music_control(true, Activity::Study, level);
    EXPECT_EQ(audio.music_activity(), Activity::Study);
    level.muted = true;
    // The request to play is unchanged; muting alone has to stop the music.
    audio.music_control(true, Activity::Study, level);
    EXPECT_FALSE(audio.music_activity().has_value());
    level.muted = false;
    audio.music_control(true, Activity::Study, level);
    // A queue of two shows a fresh start, just like the first one.
    EXPECT_EQ(audio.music_queue_len(), 2u);
    // A change of activity while running restarts on the new track.
    audio.music_control(true, Activity::Rest, level);
    EXPECT_EQ(audio.music_activity(), Activity::Rest);
    // Had the new track been appended to the old queue, the length would be more than two.
    EXPECT_EQ(audio.music_queue_len(), 2u);
}

}  // namespace
