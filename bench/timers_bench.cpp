// Whole headless frames of the Timers tab with a long list: the list query over every timer plus
// the few cards that are on screen.
#include <benchmark/benchmark.h>

#include <string>

#include "harness.h"
#include "settings/settings.h"

namespace {

settings::Settings many_timers(int count) {
    settings::Settings s;
    s.active_tab = 1;
    for (int i = 0; i < count; ++i) {
        model::Timer t;
        t.id = static_cast<std::uint64_t>(i + 1);
        // One label in a hundred carries the searched word.
        t.label = i % 100 == 0 ? "Kräutertee " + std::to_string(i) : "Timer number " + std::to_string(i);
        t.total_secs = 300 + static_cast<std::uint32_t>(i % 3600);
        t.remaining_secs = t.total_secs;
        // No running timers, so nothing counts down while measuring.
        constexpr model::TimerState kStates[] = {model::TimerState::Idle, model::TimerState::Paused,
                                                 model::TimerState::Finished};
        t.state = kStates[i % 3];
        t.created_at = 1765699500 + i;
        s.timers.push_back(t);
    }
    s.next_timer_id = static_cast<std::uint64_t>(count + 1);
    return s;
}

void timers_tab_frame(benchmark::State& state, const char* search) {
    testing_support::Harness frames(many_timers(static_cast<int>(state.range(0))));
    frames.app().timers_tab.timer_search = search;
    for (int i = 0; i < 3; ++i) frames.frame();  // settle sizes
    for (auto _ : state) frames.frame();
}

void BM_TimersTabFrame_NoSearch(benchmark::State& state) { timers_tab_frame(state, ""); }
void BM_TimersTabFrame_SearchOnePercent(benchmark::State& state) { timers_tab_frame(state, "KRÄUTERTEE"); }

// The Stopwatch tab over a document of many timers, past the autosave's spacing: every frame the
// autosave compares the record with the last written document, in place (the timers only in the
// frames that take a whole second out), and nothing is written.
void BM_StopwatchFrame_ManyTimers(benchmark::State& state) {
    settings::Settings s = many_timers(static_cast<int>(state.range(0)));
    s.active_tab = 3;
    testing_support::Harness frames(s);
    frames.frame(10.0);
    for (int i = 0; i < 3; ++i) frames.frame();
    for (auto _ : state) frames.frame();
    state.counters["writes"] = static_cast<double>(frames.writes().size());
}

BENCHMARK(BM_TimersTabFrame_NoSearch)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimersTabFrame_SearchOnePercent)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StopwatchFrame_ManyTimers)->Arg(200000)->Unit(benchmark::kMicrosecond);

}  // namespace
