#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include <locale.h>

namespace i18n {

// How the hours of a day are written: 0 to 23, or 1 to 12 with a mark for morning and afternoon.
enum class HourCycle : std::uint8_t { H24, H12 };

// The user's conventions for dates, weeks and times of day (the LC_TIME category alone). The
// process's own LC_TIME is never changed: numbers elsewhere keep printing the same whatever the
// user's locale.
class LocaleTime {
public:
    // The locale that LC_ALL, LC_TIME or LANG name; the "C" locale when they name none that is
    // installed.
    static LocaleTime from_environment();
    // A locale by name ("de_DE.UTF-8"); the "C" locale when it is not installed.
    explicit LocaleTime(const char* name);

    // Whether this is the C locale (or C.UTF-8, POSIX): conventions of no place.
    bool is_c() const;
    // The weekday weeks start on, Monday = 0 … Sunday = 6.
    int first_weekday() const;
    // The local day (days since 1970-01-01) as strftime's `format` writes it in this locale (for
    // example "%a %x"); nullopt when there is no text or it is not UTF-8 (a locale of another
    // encoding).
    std::optional<std::string> format(std::int64_t day, const char* format) const;
    // The weekday's abbreviated name ("Mon", "Di", ...), Monday = 0.
    std::string weekday_name(int weekday) const;

    // Whether the locale writes times with 12 or 24 hours (en_US 12, en_GB and de_DE 24).
    HourCycle hour_cycle() const;
    // A time of day: "19:30" and "07:30" on 24 hours; "7:30 PM", "12:05 AM" on 12, with the
    // locale's own marks ("7:30 pm" in en_GB, "午後7:30" in ja_JP; AM and PM where it has none).
    std::string time_of_day(int hour, int minute, HourCycle cycle) const;

private:
    struct Free {
        void operator()(locale_t locale) const;
    };
    std::unique_ptr<std::remove_pointer_t<locale_t>, Free> locale_;
};

}  // namespace i18n
