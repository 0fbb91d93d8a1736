/*
 * Times the timer list's search over 10 000 generated timers, with a query of only spaces and with
 * a word that one label in a hundred holds. The lists are built before the timed loops, so only
 * the search and the handling of its result are measured.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "model/timer.h"
#include "timers/list.h"

namespace {

// 10 000 timers in mixed states; every hundredth label holds "Espresso". With `unicode` set,
// the labels carry non-ASCII letters so that lower-casing has to decode them.
std::vector<model::Timer> many_timers(bool unicode) {
    constexpr model::TimerState kStates[] = {model::TimerState::Idle, model::TimerState::Running,
                                             model::TimerState::Paused, model::TimerState::Finished};
    std::vector<model::Timer> timers(10000);
    for (std::size_t i = 0; i < timers.size(); ++i) {
        model::Timer& t = timers[i];
        t.id = i + 1;
        const char* word = i % 100 == 0 ? "Espresso" : (unicode ? "Grüner Tee" : "Green tea");
        t.label = fmt::format("{} {} min", word, i % 90 + 1);
        t.total_secs = 300;
        t.remaining_secs = 300;
        // Multiples of 100 are also multiples of 4, so each Espresso timer gets kStates[0], Idle;
        // a filter narrower than All could keep or drop the whole matching set.
        t.state = kStates[i % 4];
    }
    return timers;
}

void visible_timers_empty_query(benchmark::State& state) {
    const auto timers = many_timers(false);
    for (auto _ : state) benchmark::DoNotOptimize(timers::visible_timers(timers, model::TimerFilter::All, "  "));
}
BENCHMARK(visible_timers_empty_query);

void visible_timers_one_percent(benchmark::State& state) {
    const auto timers = many_timers(state.range(0) != 0);
    std::size_t shown = 0;
    for (auto _ : state) {
        // With case ignored, the upper-case query matches indices 0, 100, up to 9900, which makes
        // 100 timers.
        const auto visible = timers::visible_timers(timers, model::TimerFilter::All, "ESPRESSO");
        shown = visible.size();
        benchmark::DoNotOptimize(visible);
    }
    state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK(visible_timers_one_percent)->ArgName("unicode")->Arg(0)->Arg(1);

}  // namespace
