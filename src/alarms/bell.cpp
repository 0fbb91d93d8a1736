#include "alarms/bell.h"

#include <algorithm>

#include <fmt/format.h>
#include <utility>

namespace alarms {

namespace {

bool repeats(const model::Alarm& alarm) {
    return std::any_of(alarm.days.begin(), alarm.days.end(), [](bool d) { return d; });
}

// The alarm can keep a ring: all but the repeating ones switched off. (A one-time alarm switches
// itself off as it rings, so its snooze outlives that.)
bool keeps_rings(const model::Alarm& alarm) { return !repeats(alarm) || alarm.enabled; }

// Which alarms can keep a ring, in a few bytes: FNV-1a over their ids.
std::uint64_t owners_fingerprint(const std::vector<model::Alarm>& alarms) {
    std::uint64_t h = 14695981039346656037u;
    for (const model::Alarm& a : alarms) {
        h = (h ^ (keeps_rings(a) ? a.id : ~a.id)) * 1099511628211u;
    }
    return h;
}

// Drops the rings whose alarm was deleted or (repeating) switched off. The alarms are only
// sorted and searched when the fingerprint of their owners changed since the last time: with
// thousands of alarms ringing, a frame then costs a pass over them, not a search per ring.
void drop_orphans(AlarmWatch& watch, const std::vector<model::Alarm>& alarms) {
    if (watch.rings.empty()) return;
    const std::uint64_t fingerprint = owners_fingerprint(alarms);
    if (fingerprint == watch.owners_matched) return;
    std::vector<std::uint64_t> owners;
    owners.reserve(alarms.size());
    for (const model::Alarm& a : alarms) {
        if (keeps_rings(a)) owners.push_back(a.id);
    }
    std::sort(owners.begin(), owners.end());
    std::erase_if(watch.rings,
                  [&](const Ring& r) { return !std::binary_search(owners.begin(), owners.end(), r.alarm_id); });
    watch.owners_matched = fingerprint;
}

// Seconds since the local midnight of a local time.
std::int64_t local_time_of_day(std::int64_t local_secs) {
    return ((local_secs % clocks::kSecsPerDay) + clocks::kSecsPerDay) % clocks::kSecsPerDay;
}

double minutes_secs(std::uint32_t minutes) { return 60.0 * model::clamp_alarm_minutes(minutes); }

}  // namespace

Ring ring_of(const model::Alarm& alarm, double now) {
    Ring ring;
    ring.alarm_id = alarm.id;
    ring.hour = alarm.hour;
    ring.minute = alarm.minute;
    ring.label = alarm.label;
    ring.at = now;
    ring.sound = alarm.sound;
    ring.ring_minutes = alarm.ring_minutes;
    ring.snooze_minutes = alarm.snooze_minutes;
    return ring;
}

double ring_secs(const Ring& ring) { return minutes_secs(ring.ring_minutes); }

double snooze_secs(const Ring& ring) { return minutes_secs(ring.snooze_minutes); }

AlarmEvents watch_alarms(AlarmWatch& watch, std::vector<model::Alarm>& alarms, clocks::WallTime wall, double now) {
    AlarmEvents events;
    events.snoozed = std::exchange(watch.snoozes_to_tell, {});
    drop_orphans(watch, alarms);
    std::erase_if(watch.rings, [&](const Ring& r) {
        if (r.snoozed) return now - r.at > static_cast<double>(kAlarmGraceSecs);
        return now - r.at >= ring_secs(r);
    });
    for (Ring& ring : watch.rings) {
        if (ring.snoozed && now >= ring.at) {
            ring.snoozed = false;
            ring.at = now;
            events.started.push_back(ring);
        }
    }

    if (watch.last_wall) {
        std::vector<std::size_t> missed;
        const std::vector<std::size_t> due = due_alarms(alarms, *watch.last_wall, wall, watch.rung, &missed);
        for (std::size_t i : missed) {
            const model::Alarm& alarm = alarms[i];
            events.missed.push_back(ring_of(alarm, now));
        }
        for (std::size_t i : due) {
            model::Alarm& alarm = alarms[i];
            if (!repeats(alarm)) {
                alarm.enabled = false;
                events.switched_off = true;
            }
            // A new ring replaces what is left of an earlier one of the same alarm.
            std::erase_if(watch.rings, [&](const Ring& r) { return r.alarm_id == alarm.id; });
            Ring ring = ring_of(alarm, now);
            watch.rings.push_back(ring);
            events.started.push_back(std::move(ring));
        }
    }
    watch.last_wall = wall;
    return events;
}

std::optional<double> next_ring_change(const AlarmWatch& watch) {
    std::optional<double> next;
    for (const Ring& ring : watch.rings) {
        const double ends = ring.snoozed ? ring.at : ring.at + ring_secs(ring);
        if (!next || ends < *next) next = ends;
    }
    return next;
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

void snooze_ringing(AlarmWatch& watch, double now, std::int64_t local_now) {
    for (Ring& ring : watch.rings) {
        if (ring.snoozed) continue;
        ring.snoozed = true;
        ring.at = now + snooze_secs(ring);
        ring.snoozed_until = local_now + static_cast<std::int64_t>(snooze_secs(ring));
        watch.snoozes_to_tell.push_back(ring);
    }
}

std::string snoozed_until_text(const Ring& ring) {
    const std::int64_t time_of_day = local_time_of_day(ring.snoozed_until);
    return fmt::format("Snoozed until {:02}:{:02}", time_of_day / 3600, time_of_day % 3600 / 60);
}

const Ring* snooze_of(const AlarmWatch& watch, std::uint64_t alarm_id) {
    for (const Ring& ring : watch.rings) {
        if (ring.snoozed && ring.alarm_id == alarm_id) return &ring;
    }
    return nullptr;
}

void cancel_snooze(AlarmWatch& watch, std::uint64_t alarm_id) {
    std::erase_if(watch.rings, [&](const Ring& r) { return r.snoozed && r.alarm_id == alarm_id; });
}

}  // namespace alarms
