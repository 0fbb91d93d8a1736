#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "capture_device.h"

namespace {

using audio::Audio;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A quarter of a second of 400 Hz at 0.5: a cycle whose copies join into one steady tone.
std::vector<float> cycle() {
    std::vector<float> s(12000);
    for (std::size_t n = 0; n < s.size(); ++n) s[n] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 400.0 * n / 48000.0));
    return s;
}

float peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float p = 0.0f;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

// The first and one past the last sample that is not silent.
std::pair<std::size_t, std::size_t> sounding(const std::vector<float>& s) {
    std::size_t first = s.size();
    std::size_t end = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) > 1e-4f) {
            first = std::min(first, i);
            end = i + 1;
        }
    }
    return {first, end};
}

// Frames at 100 Hz for `secs`, each running the alert's upkeep as the frame cycle does.
void frames(Audio& audio, audio::Level level, double secs, double start = 0.0) {
    const auto begin = Clock::now();
    for (double t = 0.0; t < secs; t = std::chrono::duration<double>(Clock::now() - begin).count()) {
        audio.device_check(start + t);
        audio.alert_control(level);
        std::this_thread::sleep_for(10ms);
    }
}

TEST(Alert, RepeatsWithoutAGapFollowsTheVolumeAndStopsAtOnce) {
    CaptureDevice capture("out.raw");
    double rang = 0.0;
    {
        audio::Level level{0.8f, false};
        Audio audio(audio::alsa_outputs());
        audio.start_alert(cycle(), level, 0.0);
        const auto begin = Clock::now();  // the output is open: on a cold machine that alone takes a while
        EXPECT_TRUE(audio.alert_on());
        EXPECT_TRUE(audio.alert_playing());
        frames(audio, level, 0.8);
        level.volume = 0.4f;
        frames(audio, level, 0.6, 0.8);
        audio.stop_alert();
        rang = std::chrono::duration<double>(Clock::now() - begin).count();
        EXPECT_FALSE(audio.alert_on());
        EXPECT_FALSE(audio.alert_playing());
        frames(audio, level, 0.4, 1.4);  // stopped stays stopped
        EXPECT_FALSE(audio.alert_playing());
    }
    const std::vector<float> captured = capture.read_left("out.raw");
    const auto [first, end] = sounding(captured);
    ASSERT_LT(first, end) << "nothing was played";
    const double played = static_cast<double>(end - first) / 48000.0;
    // Five and more copies of the 0.25 s cycle back to back, then silence within the output's
    // buffer of the stop. A machine that stalls the sound thread for longer than the output's
    // buffer loses what it could not write: less than a cycle.
    EXPECT_GT(played, rang - 0.15);
    EXPECT_LT(played, rang + 0.25);
    for (std::size_t at = first; at + 480 < end - 480; at += 480) {
        ASSERT_GT(peak(captured, at, at + 480), 0.1f) << "gap at " << (at - first) / 48 << " ms";
    }
    EXPECT_NEAR(peak(captured, first + 4800, first + 24000), 0.4f, 0.02f);  // 0.5 at volume 0.8
    EXPECT_NEAR(peak(captured, end - 9600, end - 480), 0.2f, 0.02f);        // at volume 0.4
}

TEST(Alert, RisesFromSilenceToItsVolume) {
    CaptureDevice capture("out.raw");
    {
        const audio::Level level{0.8f, false};
        Audio audio(audio::alsa_outputs());
        audio.start_alert(cycle(), level, 1.0);
        frames(audio, level, 1.6);
        audio.stop_alert();
    }
    const std::vector<float> captured = capture.read_left("out.raw");
    const auto [first, end] = sounding(captured);
    ASSERT_LT(first + 72000, end) << "too little was played";
    // The cycle peaks at 0.5: 0.4 at volume 0.8 once risen.
    EXPECT_LT(peak(captured, first, first + 4800), 0.05f);
    EXPECT_NEAR(peak(captured, first + 21600, first + 26400), 0.2f, 0.03f);  // half-way, 0.5 s in
    EXPECT_NEAR(peak(captured, first + 52800, first + 67200), 0.4f, 0.02f);  // risen
}

TEST(Alert, MutingDropsTheVoiceAndUnmutingBringsItBack) {
    CaptureDevice capture("out.raw");
    audio::Level level{0.8f, true};
    Audio audio(audio::alsa_outputs());
    audio.start_alert(cycle(), level);
    EXPECT_TRUE(audio.alert_on());
    EXPECT_FALSE(audio.alert_playing());
    EXPECT_FALSE(audio.has_output()) << "muted: no output is opened for it";
    level.muted = false;
    audio.alert_control(level);
    EXPECT_TRUE(audio.alert_playing());
    level.muted = true;
    audio.alert_control(level);
    EXPECT_FALSE(audio.alert_playing());
    EXPECT_TRUE(audio.alert_on());
}

TEST(Alert, ADeviceChangeMovesItToTheNewDevice) {
    CaptureDevice capture("first.raw");
    {
        audio::Level level{0.8f, false};
        Audio audio(audio::alsa_outputs());
        audio.start_alert(cycle(), level);
        frames(audio, level, 0.3);
        capture.reconfigure("second.raw", "Vesperly capture B");
        audio.device_check(10.0);  // the open device was renamed: the output moves, the alarm with it
        audio.alert_control(level);
        EXPECT_TRUE(audio.alert_playing());
        EXPECT_EQ(audio.output_key(), "alsa:vesperly_capture|Vesperly capture B");
        frames(audio, level, 0.4, 10.0);
        audio.stop_alert();
    }
    const std::vector<float> second = capture.read_left("second.raw");
    const auto [first, end] = sounding(second);
    ASSERT_LT(first, end);
    EXPECT_GT(static_cast<double>(end - first) / 48000.0, 0.35);
}

}  // namespace
