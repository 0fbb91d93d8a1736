// The user's sound files: what a file adds to memory while it rings (a one-hour WAV against a
// ten-second one; target: under 5 MB), how soon its first sound comes after the alarm asks for it
// (target: within 0.3 s), and what starting one costs the frame that rings it (the file is opened
// and decoded on the streamer's thread: the frame never waits for it).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A folder of the benchmark's own with an ALSA configuration whose first output writes raw float
// frames to a file there, and the sound files.
class Bench {
public:
    Bench() {
        dir_ = fs::temp_directory_path() / ("vesperly-sound-bench-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        std::ofstream(dir_ / "asound.conf") << "pcm.vesperly_bench_capture {\n"
                                               "    type file\n"
                                               "    slave.pcm \"null\"\n"
                                               "    file \"" << (dir_ / "capture.raw").string() << "\"\n"
                                               "    format \"raw\"\n"
                                               "    hint { show on description \"Bench capture|IOIDOutput\" }\n"
                                               "}\n"
                                               "</usr/share/alsa/alsa.conf>\n";
        setenv("ALSA_CONFIG_PATH", (dir_ / "asound.conf").c_str(), 1);
        write_wav(dir_ / "ten_seconds.wav", 10);
        write_wav(dir_ / "one_hour.wav", 3600);
    }
    ~Bench() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path path(const char* name) const { return dir_ / name; }

    // The left channel of what the output wrote (stereo float frames).
    std::vector<float> captured() const {
        std::ifstream in(dir_ / "capture.raw", std::ios::binary);
        std::vector<float> frames;
        float frame[2];
        while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) frames.push_back(frame[0]);
        return frames;
    }
    void clear_capture() const { fs::remove(dir_ / "capture.raw"); }

private:
    // A 44.1 kHz 16-bit stereo WAV of `seconds`: a tone for its first ten seconds, then silence
    // left as a hole in the file, so that an hour costs the disk almost nothing.
    static void write_wav(const fs::path& path, std::uint32_t seconds) {
        constexpr std::uint32_t kRate = 44100;
        const std::uint64_t data_bytes = std::uint64_t{seconds} * kRate * 4;
        std::vector<unsigned char> header(44);
        const auto put32 = [&](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i) header[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
        };
        const auto put16 = [&](std::size_t at, std::uint16_t v) {
            header[at] = static_cast<unsigned char>(v);
            header[at + 1] = static_cast<unsigned char>(v >> 8);
        };
        std::copy_n("RIFF", 4, header.begin());
        put32(4, static_cast<std::uint32_t>(36 + data_bytes));
        std::copy_n("WAVEfmt ", 8, header.begin() + 8);
        put32(16, 16);
        put16(20, 1);
        put16(22, 2);
        put32(24, kRate);
        put32(28, kRate * 4);
        put16(32, 4);
        put16(34, 16);
        std::copy_n("data", 4, header.begin() + 36);
        put32(40, static_cast<std::uint32_t>(data_bytes));
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
        for (std::uint32_t f = 0; f < std::min(seconds, 10u) * kRate; ++f) {
            const auto s = static_cast<std::int16_t>(12000.0 * std::sin(2.0 * M_PI * 660.0 * f / kRate));
            const char frame[4] = {static_cast<char>(s & 0xFF), static_cast<char>(s >> 8), static_cast<char>(s & 0xFF),
                                   static_cast<char>(s >> 8)};
            out.write(frame, 4);
        }
        out.close();
        fs::resize_file(path, 44 + data_bytes);
    }

    fs::path dir_;
};

Bench& bench() {
    static Bench b;
    return b;
}

double rss_mb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto secs = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6; };
    return secs(usage.ru_utime) + secs(usage.ru_stime);
}

// Frames at 100 Hz for `seconds`, running the alert's upkeep as the frame cycle does.
void frames(audio::Audio& audio, audio::Level level, double seconds) {
    const auto begin = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - begin < std::chrono::duration<double>(seconds)) {
        audio.alert_control(level);
        std::this_thread::sleep_for(10ms);
    }
}

const char* file_of(std::int64_t arg) { return arg == 0 ? "ten_seconds.wav" : "one_hour.wav"; }

// The file of a benchmark's argument; none (the built-in Bell, to compare with) for 2.
std::string sound_path(std::int64_t arg) { return arg == 2 ? std::string() : bench().path(file_of(arg)).string(); }

// Memory the ringing file adds, with the output already open: 4 s of ringing, then the same again
// (the stream has looped or gone on by then); and the CPU the whole program spends meanwhile
// (decoding, conversion from 44.1 kHz, mixing and the frames' upkeep).
void BM_FileAlarmMemory(benchmark::State& state) {
    const std::string path = sound_path(state.range(0));
    for (auto _ : state) {
        const audio::Level level{0.8f, false};
        audio::Audio audio(audio::alsa_outputs());
        audio.play_pcm(std::vector<float>(480, 0.0f), level);  // opens the output
        std::this_thread::sleep_for(200ms);
        const double before = rss_mb();
        const double cpu_before = cpu_seconds();
        const auto wall_before = std::chrono::steady_clock::now();
        audio.start_alert(audio::Sound{audio::BuiltInSound::Bell, path}, level);
        frames(audio, level, 4.0);
        state.counters["rss_added_mb_at_4s"] = rss_mb() - before;
        frames(audio, level, 4.0);
        state.counters["rss_added_mb_at_8s"] = rss_mb() - before;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
        state.counters["cpu_percent_of_core"] = 100.0 * (cpu_seconds() - cpu_before) / wall;
        audio.stop_alert();
    }
}
BENCHMARK(BM_FileAlarmMemory)->Arg(0)->Arg(1)->Arg(2)->ArgName("ten_s_hour_bell")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the alarm asking for the file (the output still closed, as it is when an alarm rings in a
// quiet program) to its first sample at the output: the time the call took, which opened the
// output, plus the position of the first sample in what the output then wrote.
void BM_FileAlarmFirstSound(benchmark::State& state) {
    const std::string path = bench().path(file_of(state.range(0))).string();
    double worst = 0.0, sum = 0.0;
    int runs = 0;
    for (auto _ : state) {
        bench().clear_capture();
        const audio::Level level{0.8f, false};
        {
            audio::Audio audio(audio::alsa_outputs());
            const auto asked = std::chrono::steady_clock::now();
            audio.start_alert(audio::Sound{audio::BuiltInSound::Bell, path}, level);
            const double call = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
            frames(audio, level, 0.5);
            const std::vector<float> out = bench().captured();
            const auto first = std::find_if(out.begin(), out.end(), [](float s) { return s != 0.0f; });
            const double secs = call + static_cast<double>(first - out.begin()) / 48000.0;
            worst = std::max(worst, secs);
            sum += secs;
            ++runs;
            audio.stop_alert();
        }
    }
    state.counters["first_sound_ms_mean"] = 1000.0 * sum / runs;
    state.counters["first_sound_ms_worst"] = 1000.0 * worst;
}
BENCHMARK(BM_FileAlarmFirstSound)->Arg(0)->Arg(1)->ArgName("one_hour")->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the frame in which an alarm begins to ring spends on its file: start_alert and the first
// upkeep, with the output open. Each iteration starts the file anew, so that the streamer's thread
// is always opening and decoding one while the frame runs.
void BM_FrameStartingAFile(benchmark::State& state) {
    const std::string path = bench().path(file_of(state.range(0))).string();
    const audio::Level level{0.8f, false};
    audio::Audio audio(audio::alsa_outputs());
    audio.play_pcm(std::vector<float>(480, 0.0f), level);
    std::this_thread::sleep_for(200ms);
    for (auto _ : state) {
        audio.start_alert(audio::Sound{audio::BuiltInSound::Bell, path}, level);
        audio.alert_control(level);
    }
    audio.stop_alert();
}
BENCHMARK(BM_FrameStartingAFile)->Arg(0)->Arg(1)->ArgName("one_hour")->Unit(benchmark::kMicrosecond);

}  // namespace
