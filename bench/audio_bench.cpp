// Sound: synthesis time, the output thread's CPU load and the memory music adds.
// Targets: the bowl in under 3 ms; the output thread under 2 % of a core with music and three
// voices playing; under 5 MB added by playing music.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "audio/tones.h"

namespace {

using namespace std::chrono_literals;
using pomodoro::Activity;

// Points ALSA at a configuration whose first device is a null PCM, so that the measurements do
// not depend on (or sound through) the machine's sound card. Done once, before any ALSA call.
class NullDevice {
public:
    NullDevice() {
        dir_ = std::filesystem::temp_directory_path() / ("vesperly-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "asound.conf") << "pcm.vesperly_bench_null {\n"
                                               "    type null\n"
                                               "    hint { show on description \"Bench null|IOIDOutput\" }\n"
                                               "}\n"
                                               "</usr/share/alsa/alsa.conf>\n";
        setenv("ALSA_CONFIG_PATH", (dir_ / "asound.conf").c_str(), 1);
    }
    ~NullDevice() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

private:
    std::filesystem::path dir_;
};

NullDevice& null_device() {
    static NullDevice device;
    return device;
}

// The embedded Work track, or the tests' short clip while the recordings are not in the build.
std::vector<unsigned char> music_bytes() {
    const assets::Bytes embedded = assets::music_track(Activity::Work);
    if (!embedded.empty()) return {embedded.begin(), embedded.end()};
    const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/audio/fixtures/sine440_0.5s.ogg";
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto secs = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6; };
    return secs(usage.ru_utime) + secs(usage.ru_stime);
}

double rss_mb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Runs frames at 100 Hz for `seconds`, as the frame cycle would: device watch, then music control.
void run_frames(audio::Audio& audio, double seconds) {
    const auto begin = std::chrono::steady_clock::now();
    for (double now = 0.0; now < seconds;
         now = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count()) {
        audio.device_check(1000.0 + now);
        audio.music_control(true, Activity::Work);
        std::this_thread::sleep_for(10ms);
    }
}

void BM_AdditiveBowl(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<float> samples = audio::synthesize(audio::Tone::Bowl);
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(BM_AdditiveBowl)->Unit(benchmark::kMillisecond);

void BM_OutputThreadCpu(benchmark::State& state) {
    null_device();
    const std::vector<unsigned char> track = music_bytes();
    audio::SoundLibrary library{[&track](Activity) { return assets::Bytes(track); },
                                [](Activity) { return assets::Bytes{}; }};
    // Three voices of four seconds each, longer than the measurement.
    std::vector<float> long_tone(4 * 48000);
    for (std::size_t n = 0; n < long_tone.size(); ++n) long_tone[n] = 0.1f * std::sin(0.05f * static_cast<float>(n));

    for (auto _ : state) {
        audio::Audio audio(0.8f, false, library);
        audio.music_control(true, Activity::Work);
        for (int i = 0; i < 3; ++i) audio.play_pcm(long_tone);
        std::this_thread::sleep_for(200ms);

        const double cpu_before = cpu_seconds();
        const auto wall_before = std::chrono::steady_clock::now();
        run_frames(audio, 3.0);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
        state.counters["cpu_percent_of_core"] = 100.0 * (cpu_seconds() - cpu_before) / wall;
        state.counters["voices"] = static_cast<double>(audio.playing_voices());
    }
}
BENCHMARK(BM_OutputThreadCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MusicMemory(benchmark::State& state) {
    null_device();
    const std::vector<unsigned char> track = music_bytes();
    audio::SoundLibrary library{[&track](Activity) { return assets::Bytes(track); },
                                [](Activity) { return assets::Bytes{}; }};
    for (auto _ : state) {
        audio::Audio audio(0.8f, false, library);
        audio.play_pcm({});  // opens the output, so that only the music is counted
        std::this_thread::sleep_for(200ms);
        const double before = rss_mb();
        run_frames(audio, 2.0);
        state.counters["rss_added_mb"] = rss_mb() - before;
    }
}
BENCHMARK(BM_MusicMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
