#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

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

}  // namespace
