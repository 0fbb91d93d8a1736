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

namespace {

std::int64_t offset_at(std::int64_t unix_secs) {
    const WallTime wall = local_wall_time(unix_secs);
    return wall.local_secs - wall.unix_secs;
}

// The first instant in (from, to] whose offset is not `offset`, when `to`'s is not: zones change
// their offset at most once in the days an alarm lies ahead.
std::int64_t offset_change(std::int64_t from, std::int64_t to, std::int64_t offset) {
    while (to - from > 1) {
        const std::int64_t mid = from + (to - from) / 2;
        if (offset_at(mid) == offset) {
            from = mid;
        } else {
            to = mid;
        }
    }
    return to;
}

}  // namespace

std::int64_t when_local_time_comes(std::int64_t local_secs, std::int64_t after) {
    std::int64_t from = after;
    // Stretch by stretch of one offset; a few are enough for any real zone.
    for (int stretch = 0; stretch < 4; ++stretch) {
        const std::int64_t offset = offset_at(from);
        const std::int64_t at = local_secs - offset;
        if (at <= from) return from + 1;  // the local clock is there already
        if (offset_at(at) == offset) return at;
        from = offset_change(from, at, offset);
        if (from + offset_at(from) >= local_secs) return from;  // skipped: it comes at the change
    }
    return local_secs - offset_at(from);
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
