// What finding a frame's damage and narrowing its draw data to it cost per frame, on top of the
// frame itself: the Pomodoro tab with its animated scene (the default one, "Abstract", and the
// camp fire), and the running stopwatch. The counters tell how many rectangles a frame damages
// and how many of the window's pixels they hold: what a software renderer draws again.
#include <benchmark/benchmark.h>

#include <chrono>

#include "harness.h"
#include "redraw/draw_within.h"
#include "redraw/picture_memory.h"

namespace {

// Settled, with the stopwatch running on its tab and the pointer away.
void running(testing_support::Harness& h, std::uint64_t tab) {
    for (int i = 0; i < 10; ++i) h.frame();
    if (tab == record::kStopwatchTab) h.click("Start");
    ImGui::GetIO().MousePos = ImVec2(-1.0f, -1.0f);
    h.frame();
}

// Frames 1/30 s apart, so that the scene moves in each; only the comparison (and the narrowing)
// is timed.
void BM_FindDamage(benchmark::State& state) {
    settings::Settings s;
    s.active_tab = static_cast<std::uint64_t>(state.range(0));
    const bool narrow = state.range(1) != 0;
    s.pomodoro.scene = static_cast<pomodoro::SceneId>(state.range(2));
    testing_support::Harness h(s);
    running(h, s.active_tab);
    redraw::PictureMemory memory;
    redraw::DrawWithin::Scratch scratch;
    double seconds = 0.0;
    std::size_t rects = 0;
    long long pixels = 0;
    h.after_frame = [&] {
        ImDrawData& draw = *ImGui::GetDrawData();
        const auto start = std::chrono::steady_clock::now();
        const redraw::Damage damage = memory.replace(draw);
        if (narrow && !damage.whole() && !damage.none()) {
            const redraw::DrawWithin within(draw, damage.rects(), scratch);
            benchmark::DoNotOptimize(draw.CmdListsCount);
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rects += damage.rects().size();
        for (const redraw::PixelRect& r : damage.rects()) pixels += r.area();
    };
    h.frame(1.0 / 30.0);
    rects = 0;
    pixels = 0;
    for (auto _ : state) {
        h.frame(1.0 / 30.0);
        state.SetIterationTime(seconds);
    }
    state.counters["rects"] = benchmark::Counter(static_cast<double>(rects), benchmark::Counter::kAvgIterations);
    state.counters["pixels"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kAvgIterations);
}
constexpr int kFire = static_cast<int>(pomodoro::SceneId::Fire);
BENCHMARK(BM_FindDamage)
    ->Args({record::kPomodoroTab, 0, 0})
    ->Args({record::kPomodoroTab, 1, 0})
    ->Args({record::kPomodoroTab, 1, kFire})
    ->Args({record::kStopwatchTab, 0, 0})
    ->Args({record::kStopwatchTab, 1, 0})
    ->ArgNames({"tab", "narrow", "scene"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
