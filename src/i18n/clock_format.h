#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "i18n/locale_time.h"

namespace i18n {

// The desktop's choice of hours ("12h", "24h": GNOME's clock-format); nullopt for anything else.
std::optional<HourCycle> hour_cycle_named(std::string_view clock_format);

// How the program writes times of day and moments: with the hours the desktop chose where it says
// (see hour_cycle_named), else the locale's, and the locale's dates.
class ClockFormat {
public:
    explicit ClockFormat(LocaleTime locale) : locale_(std::move(locale)) {}
    // The locale of LC_ALL, LC_TIME or LANG.
    static ClockFormat from_environment() { return ClockFormat(LocaleTime::from_environment()); }

    const LocaleTime& locale() const { return locale_; }
    void set_desktop_hour_cycle(std::optional<HourCycle> cycle) { desktop_ = cycle; }
    HourCycle hour_cycle() const { return desktop_.value_or(locale_.hour_cycle()); }

    // "07:30" or "7:30 PM" (see LocaleTime::time_of_day).
    std::string time_of_day(int hour, int minute) const;
    // A Unix time as the local date and time of day: "14.12.2025, 09:05" in the C locale,
    // "12/14/2025, 9:05 AM" in en_US, "14.12.2025, 09:05" in de_DE; empty when no calendar date
    // (years 1 to 9999) can be formed from it.
    std::string date_and_time(std::int64_t unix_secs) const;

private:
    LocaleTime locale_;
    std::optional<HourCycle> desktop_;
};

}  // namespace i18n
