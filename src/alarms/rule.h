#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "clocks/wall_time.h"
#include "model/alarm.h"

namespace alarms {

// How late an alarm may still ring when the clock jumps past its minute (a resume from suspend, a
// change of the clock): 15 minutes.
inline constexpr std::int64_t kAlarmGraceSecs = 15 * 60;

// For each alarm id, the latest local day it rang for. An alarm never rings again for that day or
// an earlier one, however the clock moves afterwards.
using RungDays = std::map<std::uint64_t, std::int64_t>;

// The alarms that ring now, as positions in `alarms`: every enabled alarm whose hour and minute
// the local clock reached after `prev` and by `now`, on one of its days (any day when no day is
// set), at most kAlarmGraceSecs ago, and not yet rung for that day. Each is entered in `rung`.
//
// How late an alarm is counts in real time: an alarm whose minute the local clock skipped because
// the zone's offset changed (the hour lost when daylight-saving time starts, a new time zone) was
// reached at the change and rings. When the local clock stands still or goes back nothing rings.
// Ids missing from `alarms` are forgotten. Alarms with an hour above 23 or a minute above 59
// never ring. Given `missed`, the alarms whose minute the clock jumped over by more than the grace
// (a long suspend) go there instead, once for that day, entered in `rung` too.
std::vector<std::size_t> due_alarms(const std::vector<model::Alarm>& alarms, clocks::WallTime prev,
                                    clocks::WallTime now, RungDays& rung, std::vector<std::size_t>* missed = nullptr);

// The alarm that is due next after `wall`, and when: its position in `alarms` and its minute on the
// local clock (local seconds). Only enabled alarms with an hour and minute of a day count, each on
// one of its days (any day when no day is set) and, given `rung`, not on a day it rang for already.
// Of two alarms due at the same minute, the first in the list. None when no alarm can ring.
struct NextAlarm {
    std::size_t index = 0;
    std::int64_t local_secs = 0;

    bool operator==(const NextAlarm&) const = default;
};
std::optional<NextAlarm> next_alarm(const std::vector<model::Alarm>& alarms, clocks::WallTime wall,
                                    const RungDays* rung = nullptr);

// Whether any alarm of the list can ring at all: one that is on, with an hour and minute of a day.
bool any_can_ring(const std::vector<model::Alarm>& alarms);

}  // namespace alarms
