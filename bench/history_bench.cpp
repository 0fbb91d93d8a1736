// The focus history with ten years of heavy use (100 000 phases): the summary the History window
// asks for when it opens (the sums on an open file, and a new run's first open of the file with
// them), the CSV export, and the CPU time of a frame of the open window against an empty one,
// alone and in the whole program.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

#include "harness.h"
#include "history/csv_export.h"
#include "history/history.h"
#include "i18n/locale_time.h"
#include "history/store.h"
#include "history/sum_history.h"
#include "history/summary.h"
#include "theme/visuals.h"
#include "ui/chrome/history_view.h"
#include "ui/kit/ui.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 100000;
constexpr history::Day kToday = 20096;  // 2025-01-08
constexpr int kMonday = 0;

// A scratch folder with a history of kRows phases over the ten years up to today: about 27 a
// day, work and breaks taking turns, every activity in use.
class TenYears {
public:
    TenYears() {
        std::string pattern = (fs::temp_directory_path() / "vesperly-history-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
        history::Opened opened = history::open_store(file());
        history::Store& store = *opened.store;
        history::sqlite::Transaction batch(store.connection());
        for (int i = 0; i < kRows; ++i) {
            const history::Day day = kToday - static_cast<history::Day>((kRows - 1 - i) / 27);
            const auto activity = static_cast<pomodoro::Activity>(i % 8);
            const auto phase = i % 2 == 0 ? pomodoro::Phase::Work : pomodoro::Phase::ShortBreak;
            const std::int64_t started = day * 86400 + 8 * 3600 + (i % 27) * 1800;
            const std::uint32_t ran = i % 2 == 0 ? 1500 : 300;
            store.append({activity, phase, started, started + ran, history::date_text(day), ran, ran,
                          i % 11 == 0 ? history::Outcome::Skipped : history::Outcome::RanOut});
        }
        batch.commit();
    }
    ~TenYears() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path file() const { return dir_ / "history.sqlite"; }
    fs::path folder() const { return dir_; }

private:
    fs::path dir_;
};

TenYears& ten_years() {
    static TenYears data;
    return data;
}

// What a refresh does on the history's thread: the sums of an open file, then their texts.
void BM_SummaryOfOpenHistory(benchmark::State& state) {
    history::Opened opened = history::open_store(ten_years().file());
    const i18n::LocaleTime locale("C");
    for (auto _ : state) {
        history::Summary s = history::summarise(history::sum_history(opened.store->connection(), kToday, kMonday), locale);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_SummaryOfOpenHistory)->Unit(benchmark::kMillisecond);

// A new run's first summary: open the file (version, WAL, integrity check), then sum.
void BM_OpenHistoryAndSummarise(benchmark::State& state) {
    const i18n::LocaleTime locale("C");
    for (auto _ : state) {
        history::Opened opened = history::open_store(ten_years().file());
        history::Summary s = history::summarise(history::sum_history(opened.store->connection(), kToday, kMonday), locale);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_OpenHistoryAndSummarise)->Unit(benchmark::kMillisecond);

void BM_ExportCsv(benchmark::State& state) {
    history::Opened opened = history::open_store(ten_years().file());
    const fs::path out = ten_years().folder() / "exports";
    fs::create_directories(out);
    for (auto _ : state) {
        const fs::path written = history::export_csv(*opened.store, out, kToday);
        state.PauseTiming();
        fs::remove(written);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

// Headless frames of a window that shows, over an empty panel, the History dialog or nothing.
class DialogFrames {
public:
    DialogFrames() {
        context_ = ImGui::CreateContext(&testing_support::Harness::atlas());
        ImGui::SetCurrentContext(context_);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(420.0f, 820.0f);
        io.DeltaTime = 1.0f / 60.0f;
        io.FontDefault = testing_support::Harness::fonts().get(ui::kit::Family::Proportional, ui::kit::kBodySize).font;
        theme::setup_visuals(ImGui::GetStyle());
        // The pointer rests on the calendar.
        io.MousePos = ImVec2(200.0f, 600.0f);
        history::Opened opened = history::open_store(ten_years().file());
        summary_ = history::summarise(history::sum_history(opened.store->connection(), kToday, kMonday),
                                      i18n::LocaleTime("C"));
    }
    ~DialogFrames() { ImGui::DestroyContext(context_); }
    DialogFrames(const DialogFrames&) = delete;
    DialogFrames& operator=(const DialogFrames&) = delete;

    void frame(bool with_history) {
        platform_.now += 1.0 / 60.0;
        ImGui::NewFrame();
        {
            ui::kit::Ui ui(testing_support::Harness::fonts(), platform_);
            { auto back = ui.panel("##back", ImRect(0.0f, 0.0f, 420.0f, 820.0f), ui::kit::FrameStyle{}); }
            if (with_history) {
                auto window = ui.dialog("History", "History", &open_);
                ui::show_history(ui, summary_, exported_, view_);
            }
        }
        ImGui::Render();
    }

private:
    ImGuiContext* context_ = nullptr;
    testing_support::HeadlessPlatform platform_;
    history::Summary summary_;
    history::ExportStatus exported_;
    ui::HistoryView view_;
    bool open_ = true;
};

void BM_HistoryWindowFrame(benchmark::State& state) {
    const bool with_history = state.range(0) != 0;
    DialogFrames frames;
    for (int i = 0; i < 10; ++i) frames.frame(with_history);
    for (auto _ : state) frames.frame(with_history);
}
BENCHMARK(BM_HistoryWindowFrame)->Arg(0)->Arg(1)->ArgName("history")->Unit(benchmark::kMicrosecond);

// A wake-up from the history's thread, as the program's loop waits for one.
class WakeUp {
public:
    std::function<void()> callback() {
        return [this] {
            std::lock_guard lock(mutex_);
            woken_ = true;
            changed_.notify_all();
        };
    }
    void wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return woken_; });
        woken_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool woken_ = false;
};

// The History button of a new run over the ten years, to the frame that shows the summary: the
// frame that opens the window asks for it, the history's thread opens the file and sums it up,
// its wake-up brings the next frame, which shows it.
void BM_OpenHistoryWindowInTheProgram(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        WakeUp wake;
        testing_support::Harness h;
        h.platform().wall_epoch = kToday * 86400 + 12 * 3600;
        h.app().services.history = std::make_unique<history::History>(
            history::History::Options{ten_years().file(), ten_years().folder(), "C", wake.callback()});
        h.frame();
        state.ResumeTiming();
        h.app().open_dialog = record::kHistoryDialog;
        h.frame();
        wake.wait();
        h.frame();
        state.PauseTiming();
        if (h.app().history_window.summary.state != history::Summary::State::Ready) std::abort();
        h.app().services.history.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenHistoryWindowInTheProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole frame of the program on the Pomodoro tab at rest, with no dialog, with the Pomodoro
// settings window, or with the History window over the ten years (its summary read once, before
// the timing starts): what an open History window adds to the frame against another dialog.
void BM_AppFrameWithDialog(benchmark::State& state) {
    const auto dialog = static_cast<std::uint8_t>(state.range(0));
    testing_support::Harness h;
    h.platform().wall_epoch = kToday * 86400 + 12 * 3600;
    h.app().services.history = std::make_unique<history::History>(
        history::History::Options{ten_years().file(), ten_years().folder(), "C", {}});
    h.app().open_dialog = dialog;
    for (int i = 0; i < 10 || (dialog == record::kHistoryDialog &&
                               h.app().history_window.summary.state != history::Summary::State::Ready);
         ++i) {
        h.frame();
        if (i > 10) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto _ : state) h.frame();
}
BENCHMARK(BM_AppFrameWithDialog)
    ->Arg(record::kNoDialog)
    ->Arg(record::kSettingsDialog)
    ->Arg(record::kHistoryDialog)
    ->ArgName("dialog")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
