// The settings document with 200 000 timers (about 26 MB): reading and writing the text, and the
// whole load and save through a file in a scratch folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "settings/document.h"
#include "settings/settings.h"
#include "settings/storage.h"

namespace {

settings::Settings many_timers(int count) {
    constexpr model::TimerState kStates[] = {model::TimerState::Idle, model::TimerState::Running,
                                             model::TimerState::Paused, model::TimerState::Finished};
    settings::Settings s;
    s.active_tab = 1;
    s.timers.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        model::Timer t;
        t.id = static_cast<std::uint64_t>(i + 1);
        // Mostly short Latin labels, some in other scripts, a few with characters to escape.
        t.label = i % 10 == 0 ? fmt::format("Grüner Tee 緑茶 {}", i)
                  : i % 97 == 0 ? fmt::format("\"Pasta\" \\ al dente\t{}", i)
                                : fmt::format("Timer {}", i);
        t.total_secs = 300 + static_cast<std::uint32_t>(i % 3600);
        t.remaining_secs = t.total_secs / 2;
        t.state = kStates[i % 4];
        t.created_at = 1765699500 + i;
        s.timers.push_back(std::move(t));
    }
    s.next_timer_id = static_cast<std::uint64_t>(count + 1);
    return s;
}

constexpr int kTimers = 200000;

void BM_ReadDocument(benchmark::State& state) {
    const std::string text = settings::write_document(many_timers(kTimers));
    for (auto _ : state) {
        auto read = settings::read_document(text);
        if (!read || read->timers.size() != kTimers) state.SkipWithError("the document was not read back");
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_WriteDocument(benchmark::State& state) {
    const settings::Settings s = many_timers(kTimers);
    std::size_t size = 0;
    for (auto _ : state) {
        std::string text = settings::write_document(s);
        size = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// A scratch folder holding one settings.json, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesperly-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::filesystem::path file() const { return folder_ / "settings.json"; }

private:
    std::filesystem::path folder_;
};

// Start-up: the file read and parsed (from the page cache).
void BM_LoadFile(benchmark::State& state) {
    const ScratchFolder folder;
    settings::Saver(folder.file(), settings::Found::Nothing).save(many_timers(kTimers));
    for (auto _ : state) {
        settings::Loaded loaded = settings::load_from(folder.file());
        if (loaded.found != settings::Found::Document) state.SkipWithError("the document was not read back");
        benchmark::DoNotOptimize(loaded);
    }
}

// One autosave: the text written to a temporary file, synced to the disk and renamed over the
// document.
void BM_SaveFile(benchmark::State& state) {
    const ScratchFolder folder;
    const settings::Settings s = many_timers(kTimers);
    settings::Saver saver(folder.file(), settings::Found::Nothing);
    for (auto _ : state) saver.save(s);
}

BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SaveFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
