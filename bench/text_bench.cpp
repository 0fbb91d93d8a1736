// What drawing the user's text costs per frame: one label made ready for ImGui (stand-ins, visual
// order), and a whole Timers tab frame, by the kind of text in its labels.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "harness.h"
#include "ui/kit/fonts.h"

namespace {

// The benchmark argument, 0 to 5, indexes this array and kKinds alike, so a new label needs its
// kind at the same position and a wider DenseRange in both registrations.
constexpr std::array<const char*, 6> kLabels = {
    "Tea 3", "Trà Việt Nam", "お茶の時間", "Tea 🍵 \uE0B0", "Tea ☕ שלום 12", "شاي بالنعناع 5",
};
constexpr std::array<const char*, 6> kKinds = {"ascii", "latin", "cjk", "emoji+private", "hebrew mixed", "arabic"};

void name(benchmark::State& state) { state.SetLabel(kKinds[static_cast<std::size_t>(state.range(0))]); }

void BM_PrepareLabel(benchmark::State& state) {
    const std::string label = kLabels[static_cast<std::size_t>(state.range(0))];
    ui::kit::Fonts& fonts = testing_support::Harness::fonts();
    ImFont* font = fonts.get(ui::kit::Family::Proportional, 14.0f).font;
    std::string scratch;
    // One untimed call and an atlas update keep the work of a label's first use out of the loop.
    // The same scratch string serves each call, so capacity it has gained can be reused.
    fonts.prepare(font, label, scratch);
    fonts.update_atlas(testing_support::Harness::atlas());
    for (auto _ : state) benchmark::DoNotOptimize(fonts.prepare(font, label, scratch));
    name(state);
}
BENCHMARK(BM_PrepareLabel)->DenseRange(0, 5)->Unit(benchmark::kNanosecond);

void BM_TimersFrame(benchmark::State& state) {
    settings::Settings s;
    s.active_tab = 1;
    // The six timers share one label, so a frame's text cost belongs to a single kind of text.
    for (int i = 0; i < 6; ++i) {
        model::Timer t;
        t.id = static_cast<std::uint64_t>(i + 1);
        t.label = kLabels[static_cast<std::size_t>(state.range(0))];
        t.total_secs = 300;
        t.remaining_secs = 120;
        s.timers.push_back(t);
    }
    testing_support::Harness h(s);
    // Ten untimed frames let first-use work pass before measuring.
    for (int i = 0; i < 10; ++i) h.frame();
    for (auto _ : state) h.frame();
    name(state);
}
BENCHMARK(BM_TimersFrame)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
