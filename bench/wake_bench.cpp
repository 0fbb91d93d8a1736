// The computer's next wake-up, as the program finds it after every step of the clocks: over 3 000
// alarms (each on a weekday or two), in a zone with summer time, in a week with a change of it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "alarms/bell.h"
#include "alarms/wake_time.h"
#include "clocks/wall_time.h"
#include "model/alarm.h"

namespace {

void BM_NextWakeTime(benchmark::State& state) {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    std::vector<model::Alarm> alarms;
    for (std::uint64_t i = 0; i < 3000; ++i) {
        model::Alarm a;
        a.id = i + 1;
        a.hour = static_cast<std::uint32_t>(i % 24);
        a.minute = static_cast<std::uint32_t>(i % 60);
        a.days[i % 7] = true;
        a.days[(i + 3) % 7] = i % 2 == 0;
        a.enabled = i % 5 != 0;
        alarms.push_back(a);
    }
    alarms::AlarmWatch watch;
    // Saturday 2025-03-29 12:00 UTC: summer time starts the next night.
    const clocks::WallTime wall = clocks::local_wall_time(1743249600);
    for (auto _ : state) benchmark::DoNotOptimize(alarms::next_wake_time(alarms, watch, 0.0, wall));
}
BENCHMARK(BM_NextWakeTime)->Unit(benchmark::kMicrosecond);

}  // namespace
