// The output thread sleeps while nothing plays, and the next sound finds it at once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "audio/audio.h"
#include "audio/tones.h"
#include "capture_device.h"
#include "sound_checks.h"

namespace {

using namespace std::chrono_literals;
using namespace sound_checks;

// Times the output thread ("vesperly-sound") has been switched out so far: each of its sleeps, and
// each time it was preempted. None without such a thread.
std::optional<long> sound_thread_switches() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name != "vesperly-sound") continue;
        std::ifstream status(task.path() / "status");
        long total = 0;
        for (std::string key; status >> key;) {
            long value = 0;
            if ((key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") && status >> value) {
                total += value;
            }
        }
        return total;
    }
    return std::nullopt;
}

// Waits (bounded) until the capture file has not grown for a while.
std::uintmax_t settled_size(const CaptureDevice& capture) {
    std::uintmax_t size = std::filesystem::file_size(capture.path("out.raw"));
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(100ms);
        const std::uintmax_t now = std::filesystem::file_size(capture.path("out.raw"));
        if (now == size) return size;
        size = now;
    }
    ADD_FAILURE() << "the output never stopped writing";
    return size;
}

// Waits (bounded) until the output thread has not been switched out for a while: it has finished
// what it did after its last write (on a busy machine that can take a moment) and sleeps.
std::optional<long> settled_switches() {
    std::optional<long> switches = sound_thread_switches();
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(100ms);
        const std::optional<long> now = sound_thread_switches();
        if (now == switches) return switches;
        switches = now;
    }
    ADD_FAILURE() << "the output thread never came to rest";
    return switches;
}

TEST(OutputRest, TheThreadSleepsOnceItsSoundsHavePlayedAndTheNextSoundArrivesWhole) {
    CaptureDevice capture("out.raw");
    const audio::Level level{0.5f, false};
    const std::vector<float> first = scaled(audio::synthesize(audio::Tone::TimerEnd), level.volume);
    const std::vector<float> second = scaled(audio::synthesize(audio::Tone::BreakEnd), level.volume);
    {
        audio::Audio audio(audio::alsa_outputs());
        audio.play_pcm(audio::synthesize(audio::Tone::TimerEnd), level);
        wait_until_played(audio);
        const std::uintmax_t resting = settled_size(capture);
        const std::optional<long> switches = settled_switches();
        ASSERT_TRUE(switches.has_value()) << "the output is still open, its thread there";
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(sound_thread_switches(), switches) << "the thread woke while nothing played";
        EXPECT_EQ(std::filesystem::file_size(capture.path("out.raw")), resting);

        audio.play_pcm(audio::synthesize(audio::Tone::BreakEnd), level);
        wait_until_played(audio);
        EXPECT_TRUE(audio.has_output()) << "the same output played both";
    }
    // The file holds the first tone, the silence after it until it had played, the second tone
    // from its first sample, and the silence after that: nothing cut, nothing added.
    const std::vector<float> captured = capture.read_left("out.raw");
    const auto onset = first_nonzero(captured);
    ASSERT_TRUE(onset.has_value());
    const std::size_t start = *onset - 1;  // the tones start with an exact zero
    EXPECT_EQ(mismatches(captured, start, first, 0.0f), 0u);
    const auto second_onset = first_nonzero(captured, start + first.size());
    ASSERT_TRUE(second_onset.has_value());
    const std::size_t second_start = *second_onset - 1;
    EXPECT_EQ(mismatches(captured, second_start, second, 0.0f), 0u);
    // 48 kHz: a buffer of 2048 frames and periods of 512.
    constexpr std::size_t kTail = 2048 + 512;
    EXPECT_GE(second_start - (start + first.size()), kTail) << "the first tone played out before the rest";
    // At once: within a few periods on a quiet machine; a busy one may keep the thread waiting a
    // little longer, but not for a quarter of a second.
    EXPECT_LE(second_start - (start + first.size()), kTail + 48000 / 4) << "the second came at once";
    EXPECT_LE(captured.size() - (second_start + second.size()), kTail + 512);
    EXPECT_FALSE(first_nonzero(captured, second_start + second.size()).has_value());
}

}  // namespace
