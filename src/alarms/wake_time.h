#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "alarms/bell.h"
#include "clocks/wall_time.h"
#include "model/alarm.h"

namespace alarms {

// When the computer must be awake next for the alarms, as a Unix time in whole seconds: the
// instant the local clock comes to the minute of the next alarm due (next_alarm, in the process's
// time zone; a minute the clock skips comes at the change, one it repeats the first time), or the
// end of a snooze (`now` is the input time the rings are timed on), whichever comes first. None
// when no alarm is on and none is snoozed.
std::optional<std::int64_t> next_wake_time(const std::vector<model::Alarm>& alarms, const AlarmWatch& watch, double now,
                                           clocks::WallTime wall);

}  // namespace alarms
