#include "alarms/rule.h"

#include <algorithm>

namespace alarms {

namespace {

bool can_ring(const model::Alarm& alarm) { return alarm.enabled && alarm.hour <= 23 && alarm.minute <= 59; }

bool once(const model::Alarm& alarm) {
    return std::none_of(alarm.days.begin(), alarm.days.end(), [](bool d) { return d; });
}

// The latest local day, `today` or before, on which the alarm's minute has come by `time_of_day`.
std::optional<std::int64_t> latest_day(const model::Alarm& alarm, std::int64_t today, std::int64_t minute_of_day,
                                       std::int64_t time_of_day) {
    std::int64_t day = minute_of_day <= time_of_day ? today : today - 1;
    if (once(alarm)) return day;
    for (int back = 0; back < 7; ++back, --day) {
        if (alarm.days[clocks::weekday(day)]) return day;
    }
    return std::nullopt;
}

// The first local day, `today` or after, on which the alarm's minute comes after `time_of_day`
// (today) and that it has not rung for.
std::optional<std::int64_t> next_day(const model::Alarm& alarm, std::int64_t today, std::int64_t minute_of_day,
                                     std::int64_t time_of_day, const RungDays* rung) {
    std::int64_t day = minute_of_day > time_of_day ? today : today + 1;
    if (rung != nullptr) {
        const auto found = rung->find(alarm.id);
        if (found != rung->end()) day = std::max(day, found->second + 1);
    }
    if (once(alarm)) return day;
    for (int ahead = 0; ahead < 7; ++ahead, ++day) {
        if (alarm.days[clocks::weekday(day)]) return day;
    }
    return std::nullopt;
}

// Real seconds since the local clock reached `at` (a local time in (prev, now]). Before and after
// an offset change the local clock ran at one of the two offsets; when `at` lies in neither
// stretch, the change itself skipped it, at most the whole step ago.
std::int64_t lateness(std::int64_t at, clocks::WallTime prev, clocks::WallTime now) {
    const std::int64_t offsets[] = {now.local_secs - now.unix_secs, prev.local_secs - prev.unix_secs};
    for (std::int64_t offset : offsets) {
        const std::int64_t when = at - offset;
        if (when > prev.unix_secs && when <= now.unix_secs) return now.unix_secs - when;
    }
    return std::max<std::int64_t>(now.unix_secs - prev.unix_secs, 0);
}

void forget_missing(const std::vector<model::Alarm>& alarms, RungDays& rung) {
    if (rung.size() <= alarms.size()) return;  // only after deletions
    std::vector<std::uint64_t> ids;
    ids.reserve(alarms.size());
    for (const model::Alarm& a : alarms) ids.push_back(a.id);
    std::sort(ids.begin(), ids.end());
    std::erase_if(rung, [&](const auto& entry) { return !std::binary_search(ids.begin(), ids.end(), entry.first); });
}

}  // namespace

std::vector<std::size_t> due_alarms(const std::vector<model::Alarm>& alarms, clocks::WallTime prev,
                                    clocks::WallTime now, RungDays& rung, std::vector<std::size_t>* missed) {
    forget_missing(alarms, rung);
    std::vector<std::size_t> due;
    if (now.local_secs <= prev.local_secs) return due;
    const std::int64_t today = clocks::local_day(now.local_secs);
    const std::int64_t time_of_day = now.local_secs - today * clocks::kSecsPerDay;
    for (std::size_t i = 0; i < alarms.size(); ++i) {
        const model::Alarm& alarm = alarms[i];
        if (!can_ring(alarm)) continue;
        const std::int64_t minute_of_day = std::int64_t{alarm.hour} * 3600 + std::int64_t{alarm.minute} * 60;
        const std::optional<std::int64_t> day = latest_day(alarm, today, minute_of_day, time_of_day);
        if (!day) continue;
        const std::int64_t at = *day * clocks::kSecsPerDay + minute_of_day;
        if (at <= prev.local_secs) continue;
        const auto found = rung.find(alarm.id);
        if (found != rung.end() && found->second >= *day) continue;
        const bool too_late = lateness(at, prev, now) > kAlarmGraceSecs;
        if (too_late && missed == nullptr) continue;
        rung[alarm.id] = *day;
        (too_late ? *missed : due).push_back(i);
    }
    return due;
}

std::optional<NextAlarm> next_alarm(const std::vector<model::Alarm>& alarms, clocks::WallTime wall,
                                    const RungDays* rung) {
    const std::int64_t today = clocks::local_day(wall.local_secs);
    const std::int64_t time_of_day = wall.local_secs - today * clocks::kSecsPerDay;
    std::optional<NextAlarm> next;
    for (std::size_t i = 0; i < alarms.size(); ++i) {
        const model::Alarm& alarm = alarms[i];
        if (!can_ring(alarm)) continue;
        const std::int64_t minute_of_day = std::int64_t{alarm.hour} * 3600 + std::int64_t{alarm.minute} * 60;
        const std::optional<std::int64_t> day = next_day(alarm, today, minute_of_day, time_of_day, rung);
        if (!day) continue;
        const std::int64_t at = *day * clocks::kSecsPerDay + minute_of_day;
        if (!next || at < next->local_secs) next = NextAlarm{i, at};
    }
    return next;
}

bool any_can_ring(const std::vector<model::Alarm>& alarms) { return std::any_of(alarms.begin(), alarms.end(), can_ring); }

}  // namespace alarms
