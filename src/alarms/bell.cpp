#include "alarms/bell.h"

#include <algorithm>

namespace alarms {

namespace {

bool repeats(const model::Alarm& alarm) {
    return std::any_of(alarm.days.begin(), alarm.days.end(), [](bool d) { return d; });
}

// The ids of the alarms that can keep a ring, sorted: all but the repeating ones switched off. (A
// one-time alarm switches itself off as it rings, so its snooze outlives that.) Only looked for
// while something rings or is snoozed: thousands of alarms cost a sort then, not a search each.
std::vector<std::uint64_t> ring_owners(const std::vector<model::Alarm>& alarms) {
    std::vector<std::uint64_t> ids;
    ids.reserve(alarms.size());
    for (const model::Alarm& a : alarms) {
        if (!repeats(a) || a.enabled) ids.push_back(a.id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

AlarmEvents watch_alarms(AlarmWatch& watch, std::vector<model::Alarm>& alarms, clocks::WallTime wall, double now) {
    AlarmEvents events;
    const std::vector<std::uint64_t> owners = watch.rings.empty() ? std::vector<std::uint64_t>() : ring_owners(alarms);
    std::erase_if(watch.rings, [&](const Ring& r) {
        if (!std::binary_search(owners.begin(), owners.end(), r.alarm_id)) return true;
        if (r.snoozed) return now - r.at > static_cast<double>(kAlarmGraceSecs);
        return now - r.at >= kRingSecs;
    });
    for (Ring& ring : watch.rings) {
        if (ring.snoozed && now >= ring.at) {
            ring.snoozed = false;
            ring.at = now;
            events.started.push_back(ring);
        }
    }

    if (watch.last_wall) {
        for (std::size_t i : due_alarms(alarms, *watch.last_wall, wall, watch.rung)) {
            model::Alarm& alarm = alarms[i];
            if (!repeats(alarm)) {
                alarm.enabled = false;
                events.switched_off = true;
            }
            // A new ring replaces what is left of an earlier one of the same alarm.
            std::erase_if(watch.rings, [&](const Ring& r) { return r.alarm_id == alarm.id; });
            Ring ring{alarm.id, alarm.hour, alarm.minute, alarm.label, false, now};
            watch.rings.push_back(ring);
            events.started.push_back(std::move(ring));
        }
    }
    watch.last_wall = wall;
    return events;
}

std::vector<const Ring*> ringing(const AlarmWatch& watch) {
    std::vector<const Ring*> shown;
    for (const Ring& ring : watch.rings) {
        if (!ring.snoozed) shown.push_back(&ring);
    }
    return shown;
}

bool any_ringing(const AlarmWatch& watch) {
    return std::any_of(watch.rings.begin(), watch.rings.end(), [](const Ring& r) { return !r.snoozed; });
}

void stop_ringing(AlarmWatch& watch) {
    std::erase_if(watch.rings, [](const Ring& r) { return !r.snoozed; });
}

void snooze_ringing(AlarmWatch& watch, double now) {
    for (Ring& ring : watch.rings) {
        if (ring.snoozed) continue;
        ring.snoozed = true;
        ring.at = now + kSnoozeSecs;
    }
}

}  // namespace alarms
