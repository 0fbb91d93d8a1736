/*
 * Finds and compares sounds in captured samples and drives the audio holder in real time for the
 * sound tests. The sample checks work on plain vectors: positions are indexes and ranges leave out
 * their end, so the end of one sound can serve as the start of the search for the next. The
 * functions that drive the holder poll it with sleeps of 10 ms, so a test using them takes real
 * time.
 */
#include "sound_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace sound_checks {

using namespace std::chrono_literals;

std::vector<unsigned char> fixture(const char* name) {
    std::ifstream in(std::string(VESPERLY_TEST_DATA "/fixtures/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void wait_until_played(const audio::Audio& audio) {
    // At least ten seconds of sleeps (1000 times 10 ms) pass before this gives up. A voice still
    // playing then fails the check below instead of hanging the test.
    for (int i = 0; i < 1000 && audio.playing_voices() > 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(audio.playing_voices(), 0u);
    std::this_thread::sleep_for(150ms);
}

double run_frames(audio::Audio& audio, const audio::Level& level, double from, double seconds, pomodoro::Activity activity,
                  const std::function<bool(double)>& each) {
    const auto begin = std::chrono::steady_clock::now();
    double now = from;
    while (now - from < seconds) {
        // Measured from the start each time, not summed from sleeps, so their overshoot does not
        // add up. The last frame can land slightly past the requested span.
        now = from + std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        audio.device_check(now);
        audio.music_control(true, activity, level);
        if (each && !each(now)) break;
        std::this_thread::sleep_for(10ms);
    }
    return now;
}

std::optional<std::size_t> first_nonzero(const std::vector<float>& s, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] != 0.0f) return i;
    }
    return std::nullopt;
}

std::size_t end_of_sound(const std::vector<float>& s) {
    for (std::size_t i = s.size(); i > 0; --i) {
        // i is one past the sample looked at, so the unsigned counter stops at 0 without wrapping:
        // {0, 0.5, 0} gives 2.
        if (s[i - 1] != 0.0f) return i;
    }
    return 0;
}

std::size_t mismatches(const std::vector<float>& captured, std::size_t start, const std::vector<float>& expected,
                       float tolerance) {
    std::size_t bad = 0;
    for (std::size_t n = 0; n < expected.size(); ++n) {
        // An expected sample beyond the end of the capture counts as a mismatch, so a cut
        // recording cannot pass.
        if (start + n >= captured.size() || std::abs(captured[start + n] - expected[n]) > tolerance) ++bad;
    }
    return bad;
}

std::vector<float> scaled(std::vector<float> s, float gain) {
    for (float& v : s) v *= gain;
    return s;
}

float peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float p = 0.0f;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

std::size_t rising_zero_crossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
    std::size_t count = 0;
    // Only a step from below zero to zero or above counts: {-1, 0, 1} has one crossing, at the 0.
    for (std::size_t i = from + 1; i < std::min(to, s.size()); ++i) count += (s[i - 1] < 0.0f && s[i] >= 0.0f);
    return count;
}

}  // namespace sound_checks
