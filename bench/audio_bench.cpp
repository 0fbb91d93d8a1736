// Sound: synthesis time, the output thread's CPU load and the memory music adds.
// Targets: the bowl in under 3 ms; the output thread under 2 % of a core with music and three
// voices playing; under 5 MB added by playing music; with a first listed device that does not open,
// the program's CPU within 3 points of the same run with a healthy set-up.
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

// Points ALSA at a configuration of our own, so that the measurements do not depend on (or sound
// through) the machine's sound card: its first output takes samples at once and writes them to
// /dev/null; with `missing_first`, a hardware device on a card that is not there is listed ahead of
// it. The variable is set once, before any ALSA call; ALSA rereads the file when it is replaced.
class BenchDevices {
public:
    BenchDevices() {
        dir_ = std::filesystem::temp_directory_path() / ("vesperly-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        configure(false);
        setenv("ALSA_CONFIG_PATH", (dir_ / "asound.conf").c_str(), 1);
    }
    ~BenchDevices() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    void configure(bool missing_first) {
        std::ofstream(dir_ / "asound.conf.new")
            << (missing_first ? "pcm.vesperly_bench_missing {\n"
                                "    type hw\n"
                                "    card 31\n"
                                "    hint { show on description \"Bench missing card|IOIDOutput\" }\n"
                                "}\n"
                              : "")
            << "pcm.vesperly_bench_sink {\n"
               "    type file\n"
               "    slave.pcm \"null\"\n"
               "    file \"/dev/null\"\n"
               "    format \"raw\"\n"
               "    hint { show on description \"Bench sink|IOIDOutput\" }\n"
               "}\n"
               "</usr/share/alsa/alsa.conf>\n";
        std::filesystem::rename(dir_ / "asound.conf.new", dir_ / "asound.conf");
    }

private:
    std::filesystem::path dir_;
};

BenchDevices& bench_devices() {
    static BenchDevices devices;
    return devices;
}

// The embedded Work track, or the tests' short clip while the recordings are not in the build.
std::vector<unsigned char> music_bytes() {
    const assets::Bytes embedded = assets::music_track(Activity::Work);
    if (!embedded.empty()) return {embedded.begin(), embedded.end()};
    const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/audio/fixtures/sine440_0.5s.ogg";
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// CPU seconds of the whole process (RUSAGE_SELF) or of the calling thread (RUSAGE_THREAD).
double cpu_seconds(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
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
void run_frames(audio::Audio& audio, audio::Level level, double seconds) {
    const auto begin = std::chrono::steady_clock::now();
    for (double now = 0.0; now < seconds;
         now = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count()) {
        audio.device_check(1000.0 + now);
        audio.music_control(true, Activity::Work, level);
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

audio::SoundLibrary library_of(const std::vector<unsigned char>& track) {
    return {[&track](Activity) { return assets::Bytes(track); }, [](Activity) { return assets::Bytes{}; }};
}

// Music plus three voices of four seconds each (longer than the measurement), measured over 3 s of
// frames: the whole process, and the output thread alone (the process less this, the frame thread).
void BM_OutputThreadCpu(benchmark::State& state) {
    bench_devices().configure(false);
    const std::vector<unsigned char> track = music_bytes();
    std::vector<float> long_tone(4 * 48000);
    for (std::size_t n = 0; n < long_tone.size(); ++n) long_tone[n] = 0.1f * std::sin(0.05f * static_cast<float>(n));

    for (auto _ : state) {
        audio::Level level{0.8f, false};
        audio::Audio audio(audio::alsa_outputs(), library_of(track));
        audio.music_control(true, Activity::Work, level);
        for (int i = 0; i < 3; ++i) audio.play_pcm(long_tone, level);
        std::this_thread::sleep_for(200ms);

        const double cpu_before = cpu_seconds();
        const double frame_thread_before = cpu_seconds(RUSAGE_THREAD);
        const auto wall_before = std::chrono::steady_clock::now();
        run_frames(audio, level, 3.0);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
        const double process = cpu_seconds() - cpu_before;
        const double frame_thread = cpu_seconds(RUSAGE_THREAD) - frame_thread_before;
        state.counters["cpu_percent_of_core"] = 100.0 * process / wall;
        state.counters["output_thread_percent"] = 100.0 * (process - frame_thread) / wall;
        state.counters["voices"] = static_cast<double>(audio.playing_voices());
    }
}
BENCHMARK(BM_OutputThreadCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's sound with music over 3 s of frames, with a healthy set-up (0) and with a first
// listed device that does not open (1); run side by side, the two should be within 3 points.
void BM_FailedFirstDeviceCpu(benchmark::State& state) {
    const bool missing_first = state.range(0) != 0;
    bench_devices().configure(missing_first);
    const std::vector<unsigned char> track = music_bytes();
    for (auto _ : state) {
        const double cpu_before = cpu_seconds();
        const auto wall_before = std::chrono::steady_clock::now();
        {
            audio::Level level{0.8f, false};
            audio::Audio audio(audio::alsa_outputs(), library_of(track));
            run_frames(audio, level, 3.0);
            state.counters["output_open"] = audio.has_output() ? 1.0 : 0.0;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
        state.counters["cpu_percent_of_core"] = 100.0 * (cpu_seconds() - cpu_before) / wall;
    }
}
BENCHMARK(BM_FailedFirstDeviceCpu)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MusicMemory(benchmark::State& state) {
    bench_devices().configure(false);
    const std::vector<unsigned char> track = music_bytes();
    for (auto _ : state) {
        audio::Level level{0.8f, false};
        audio::Audio audio(audio::alsa_outputs(), library_of(track));
        audio.play_pcm({}, level);  // opens the output, so that only the music is counted
        std::this_thread::sleep_for(200ms);
        const double before = rss_mb();
        run_frames(audio, level, 2.0);
        state.counters["rss_added_mb"] = rss_mb() - before;
    }
}
BENCHMARK(BM_MusicMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
