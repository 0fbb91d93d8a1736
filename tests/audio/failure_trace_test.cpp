#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "alsa_spy.h"
#include "audio/audio.h"
#include "audio/tones.h"
#include "capture_device.h"
#include "diagnostics/failure_log.h"
#include "sound_checks.h"

namespace {

using namespace std::chrono_literals;

// A listed device that does not open is passed over for the next one, which plays; the failure
// is told once, with ALSA's reason, however often the device is tried again.
TEST(FailureTrace, ADeviceThatDoesNotOpenIsToldOnceWithAlsasReason) {
    CaptureDevice capture("out.raw", "Vesperly capture", CaptureDevice::Ahead::MissingCard);
    std::vector<std::string> lines;
    diagnostics::FailureLog failures([&](const std::string& line) { lines.push_back(line); });
    {
        audio::Audio audio(audio::alsa_outputs(failures));
        const audio::Level level{0.8f, false};
        const auto begin = std::chrono::steady_clock::now();
        // Four seconds of frames with the device watch: the missing card is tried again.
        for (double now = 0.0; now < 4.0;
             now = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count()) {
            audio.device_check(now);
            if (!audio.has_output()) audio.play_pcm(audio::synthesize(audio::Tone::BreakEnd), level);
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_EQ(audio.output_key(), "alsa:vesperly_capture|Vesperly capture");
    }
    ASSERT_EQ(lines.size(), 1u);
    const std::string start = "vesperly: the sound device \"vesperly_missing\" cannot be opened: ";
    EXPECT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
    EXPECT_GT(lines[0].size(), start.size()) << "ALSA's reason";
}

// A device that opens and then takes no write (a file PCM on a full disk) is passed over for a
// few seconds, as one that does not open, instead of being opened again at every frame; the
// alarm's sound plays on the next device meanwhile, and the failure is told once.
TEST(FailureTrace, ADeviceThatTakesNoWriteIsTriedEveryFewSecondsAndToldOnce) {
    CaptureDevice capture("out.raw", "Vesperly capture", CaptureDevice::Ahead::FullDisk);
    std::vector<std::string> lines;
    diagnostics::FailureLog failures([&](const std::string& line) { lines.push_back(line); });
    const std::size_t opens_before = alsa_spy::opens("vesperly_full");
    {
        audio::Audio audio(audio::alsa_outputs(failures));
        const audio::Level level{0.8f, false};
        audio.start_alert(audio::synthesize(audio::Tone::Alarm), level);
        const auto begin = std::chrono::steady_clock::now();
        // Four seconds of frames at 50 Hz while the alarm rings, as the window runs them.
        for (double now = 0.0; now < 4.0;
             now = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count()) {
            audio.device_check(now);
            audio.alert_control(level);
            std::this_thread::sleep_for(20ms);
        }
        const std::size_t tries = alsa_spy::opens("vesperly_full") - opens_before;
        EXPECT_GE(tries, 2u) << "tried again once the few seconds have passed";
        EXPECT_LE(tries, 2u) << "not at every frame";
        audio.stop_alert();
    }
    ASSERT_EQ(lines.size(), 1u);
    const std::string start = "vesperly: the sound device \"vesperly_full\" cannot be written to: ";
    EXPECT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
    EXPECT_GT(lines[0].size(), start.size()) << "ALSA's reason";
    EXPECT_TRUE(sound_checks::first_nonzero(capture.read_left("out.raw")).has_value())
        << "the alarm played on the next device";
}

}  // namespace
