// CPU time of one whole headless frame of each tab (real ImGui context and font atlas, no GPU).
#include <benchmark/benchmark.h>

#include "harness.h"

namespace {

void BM_Frame(benchmark::State& state) {
    settings::Settings s;
    s.active_tab = static_cast<std::uint64_t>(state.range(0));
    for (int i = 0; i < 6; ++i) {
        model::Alarm a;
        a.id = static_cast<std::uint64_t>(i + 1);
        a.hour = 7;
        a.minute = static_cast<std::uint32_t>(i * 5);
        a.enabled = i % 2 == 0;
        s.alarms.push_back(a);
        model::Timer t;
        t.id = static_cast<std::uint64_t>(i + 1);
        t.label = "Tea " + std::to_string(i);
        t.total_secs = 300;
        t.remaining_secs = 120;
        s.timers.push_back(t);
    }
    testing_support::Harness h(s);
    for (int i = 0; i < 10; ++i) h.frame();
    for (auto _ : state) h.frame();
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->ArgName("tab")->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The Timers tab with one timer whose label a hand edit made 10 MB long, and the Alarms tab with
// 3 000 alarms: a frame costs about what it costs with short labels and a few alarms.
void BM_FrameHugeData(benchmark::State& state) {
    settings::Settings s;
    if (state.range(0) == 0) {
        s.active_tab = 1;
        model::Timer t;
        t.id = 1;
        t.total_secs = 600;
        t.remaining_secs = 600;
        for (std::string words = "Green tea with honey "; t.label.size() < 10u << 20;) t.label += words;
        s.timers.push_back(t);
    } else {
        s.active_tab = 2;
        for (int i = 0; i < 3000; ++i) {
            model::Alarm a;
            a.id = static_cast<std::uint64_t>(i + 1);
            a.hour = static_cast<std::uint32_t>(i % 24);
            a.minute = static_cast<std::uint32_t>(i % 60);
            a.enabled = i % 2 == 0;
            a.label = "Alarm " + std::to_string(i + 1);
            s.alarms.push_back(a);
        }
    }
    testing_support::Harness h(s);
    for (int i = 0; i < 10; ++i) h.frame();
    for (auto _ : state) h.frame();
}
BENCHMARK(BM_FrameHugeData)->Arg(0)->Arg(1)->ArgNames({"alarms"})->Unit(benchmark::kMicrosecond);

}  // namespace
