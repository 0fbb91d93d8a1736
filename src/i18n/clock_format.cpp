#include "i18n/clock_format.h"

#include "clocks/wall_time.h"
#include "i18n/text.h"

namespace i18n {

namespace {

// 0001-01-01 and 9999-12-31 as days since 1970-01-01.
constexpr std::int64_t kFirstDay = -719162;
constexpr std::int64_t kLastDay = 2932896;

}  // namespace

std::optional<HourCycle> hour_cycle_named(std::string_view clock_format) {
    if (clock_format == "12h") return HourCycle::H12;
    if (clock_format == "24h") return HourCycle::H24;
    return std::nullopt;
}

std::string ClockFormat::time_of_day(int hour, int minute) const {
    return locale_.time_of_day(hour, minute, hour_cycle());
}

std::string ClockFormat::date_and_time(std::int64_t unix_secs) const {
    // Beyond these no zone's offset reaches past the range of days below.
    if (unix_secs < kFirstDay * clocks::kSecsPerDay || unix_secs > (kLastDay + 1) * clocks::kSecsPerDay) return {};
    const clocks::WallTime wall = clocks::local_wall_time(unix_secs);
    const std::int64_t day = clocks::local_day(wall.local_secs);
    if (day < kFirstDay || day > kLastDay) return {};
    const std::int64_t of_day = wall.local_secs - day * clocks::kSecsPerDay;
    // The C locale's own date (%x) is American with a two-digit year: the program writes
    // day.month.year there instead.
    const std::optional<std::string> date = locale_.format(day, locale_.is_c() ? "%d.%m.%Y" : "%x");
    if (!date) return {};
    const std::string time = time_of_day(static_cast<int>(of_day / 3600), static_cast<int>(of_day / 60 % 60));
    // TRANSLATORS: a date and a time of day, as in "14.12.2025, 09:05".
    return tr_fmt("{date}, {time}", fmt::arg("date", *date), fmt::arg("time", time));
}

}  // namespace i18n
