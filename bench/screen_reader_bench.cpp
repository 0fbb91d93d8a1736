// What a screen reader costs a frame: the accessible tree built from the frame's items and handed
// to the bridge's objects (what changed told to ATK; no bus behind it), beside the same frame with
// no reader. The Stopwatch tab at rest and with the stopwatch running (its digits change every
// frame, and are told once a minute); the Timers tab with six cards.
#include <benchmark/benchmark.h>

#include "a11y/bridge/objects.h"
#include "harness.h"

namespace {

settings::Settings document(std::uint64_t tab) {
    settings::Settings s;
    s.active_tab = tab;
    for (int i = 0; i < 6; ++i) {
        model::Timer t;
        t.id = static_cast<std::uint64_t>(i + 1);
        t.label = "Tea " + std::to_string(i);
        t.total_secs = 300;
        t.remaining_secs = 120;
        s.timers.push_back(t);
    }
    return s;
}

// Arguments: the tab, whether a reader reads, whether the stopwatch runs.
void BM_FrameWithScreenReader(benchmark::State& state) {
    testing_support::Harness h(document(static_cast<std::uint64_t>(state.range(0))));
    const bool reader = state.range(1) != 0;
    if (reader) h.read_by_screen_reader();
    if (state.range(2) != 0) h.app().run.stopwatch.stopwatch_running = true;
    a11y::bridge::Objects objects("Vesperly", [] {});
    for (int i = 0; i < 10; ++i) h.frame();
    for (auto _ : state) {
        h.frame();
        if (reader) objects.update(h.tree());
    }
    state.counters["nodes"] = static_cast<double>(h.tree().nodes.size());
}
BENCHMARK(BM_FrameWithScreenReader)
    ->Args({3, 0, 0})
    ->Args({3, 1, 0})
    ->Args({3, 0, 1})
    ->Args({3, 1, 1})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->ArgNames({"tab", "reader", "running"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
