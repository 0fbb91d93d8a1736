#include "clocks/wall_time.h"

#include <ctime>
#include <limits>

namespace clocks {

WallTime local_wall_time(std::int64_t unix_secs) {
    WallTime wall{unix_secs, unix_secs};
    if constexpr (sizeof(std::time_t) < sizeof(std::int64_t)) {
        if (unix_secs < std::numeric_limits<std::time_t>::min() || unix_secs > std::numeric_limits<std::time_t>::max())
            return wall;
    }
    const auto when = static_cast<std::time_t>(unix_secs);
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) return wall;
    // Offsets are below a day; anything else is not a zone this code can trust.
    if (local.tm_gmtoff > -kSecsPerDay && local.tm_gmtoff < kSecsPerDay) wall.local_secs = unix_secs + local.tm_gmtoff;
    return wall;
}

std::int64_t secs_to_next_minute(WallTime wall) {
    std::int64_t into = wall.local_secs % 60;
    if (into < 0) into += 60;
    return 60 - into;
}

std::int64_t local_day(std::int64_t local_secs) {
    std::int64_t day = local_secs / kSecsPerDay;
    if (local_secs % kSecsPerDay < 0) --day;  // round towards the past
    return day;
}

std::size_t weekday(std::int64_t day) {
    // 1970-01-01 was a Thursday (3 when Monday is 0).
    std::int64_t w = (day + 3) % 7;
    if (w < 0) w += 7;
    return static_cast<std::size_t>(w);
}

}  // namespace clocks
