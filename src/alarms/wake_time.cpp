#include "alarms/wake_time.h"

#include <algorithm>
#include <cmath>

#include "alarms/rule.h"

namespace alarms {

namespace {

// The earliest end of a snooze, on the wall clock: the input time and the wall clock run alike,
// asleep or not. A snooze that ended already wakes at once.
std::optional<std::int64_t> next_snooze_end(const AlarmWatch& watch, double now, clocks::WallTime wall) {
    std::optional<std::int64_t> next;
    for (const Ring& ring : watch.rings) {
        if (!ring.snoozed) continue;
        const auto ahead = static_cast<std::int64_t>(std::ceil(std::max(ring.at - now, 0.0)));
        const std::int64_t at = wall.unix_secs + std::max<std::int64_t>(ahead, 1);
        if (!next || at < *next) next = at;
    }
    return next;
}

}  // namespace

std::optional<std::int64_t> next_wake_time(const std::vector<model::Alarm>& alarms, const AlarmWatch& watch, double now,
                                           clocks::WallTime wall) {
    std::optional<std::int64_t> wake = next_snooze_end(watch, now, wall);
    if (const std::optional<NextAlarm> next = next_alarm(alarms, wall, &watch.rung)) {
        const std::int64_t at = clocks::when_local_time_comes(next->local_secs, wall.unix_secs);
        if (!wake || at < *wake) wake = at;
    }
    return wake;
}

}  // namespace alarms
