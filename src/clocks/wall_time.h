#pragma once

#include <cstddef>
#include <cstdint>

namespace clocks {

// One reading of the wall clock, in whole seconds: the Unix time, and the same instant on the
// local clock (the Unix time plus the time zone's offset in force at that instant). Arithmetic on
// `local_secs` gives the local date and time of day without a calendar library.
struct WallTime {
    std::int64_t unix_secs = 0;
    std::int64_t local_secs = 0;

    bool operator==(const WallTime&) const = default;
};

// The reading of a Unix time in the process's time zone (the TZ variable, else the system's zone).
// A time the C library cannot convert reads with offset 0.
WallTime local_wall_time(std::int64_t unix_secs);

// The first instant after `after` (Unix seconds) at which the local clock reads `local_secs` or
// later: the instant a local time comes. A local time that comes twice (the hour repeated when
// daylight-saving time ends) comes the first time; one the clock skips (the hour lost when it
// starts, a jump to a new zone) comes at the change.
std::int64_t when_local_time_comes(std::int64_t local_secs, std::int64_t after);

// Seconds from the reading to the next whole minute of the local clock (1 to 60). The reading is
// taken down to a whole second, so the minute turns at most that long after it.
std::int64_t secs_to_next_minute(WallTime wall);

// The local day of a local time: days since 1970-01-01 on the local clock (negative before).
std::int64_t local_day(std::int64_t local_secs);

// The weekday of a local day, Monday = 0 … Sunday = 6 (the index into an alarm's days).
std::size_t weekday(std::int64_t day);

inline constexpr std::int64_t kSecsPerDay = 86400;

}  // namespace clocks
