#include "history/locale_time.h"

#include <array>
#include <ctime>

#include <langinfo.h>
#include <utf8proc.h>

#include "clocks/wall_time.h"

namespace history {

namespace {

constexpr std::array<const char*, kDaysPerWeek> kEnglishDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

locale_t time_locale(const char* name) {
    if (locale_t l = ::newlocale(LC_TIME_MASK, name, static_cast<locale_t>(nullptr))) return l;
    return ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
}

bool valid_utf8(const std::string& text) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    auto left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t c = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(bytes, left, &c);
        if (n <= 0) return false;
        bytes += n;
        left -= n;
    }
    return true;
}

// Noon of a local day as broken-down time: the fields strftime reads for dates and weekdays.
std::tm noon_of(Day day) {
    const std::time_t noon = static_cast<std::time_t>(day * clocks::kSecsPerDay + clocks::kSecsPerDay / 2);
    std::tm t{};
    ::gmtime_r(&noon, &t);
    return t;
}

// The weekday of a "YYYYMMDD" number, Monday = 0; nullopt when it is no date.
std::optional<int> weekday_of_number(unsigned int yyyymmdd) {
    const std::optional<Day> day = day_of(static_cast<int>(yyyymmdd / 10000), yyyymmdd / 100 % 100, yyyymmdd % 100);
    if (!day) return std::nullopt;
    return static_cast<int>(clocks::weekday(*day));
}

}  // namespace

void LocaleTime::Free::operator()(locale_t locale) const {
    if (locale != static_cast<locale_t>(nullptr)) ::freelocale(locale);
}

LocaleTime LocaleTime::from_environment() { return LocaleTime(""); }

LocaleTime::LocaleTime(const char* name) : locale_(time_locale(name)) {}

int LocaleTime::first_weekday() const {
    constexpr int kSunday = 6;
    if (!locale_) return kSunday;
    // glibc keeps a reference day of the locale's week ("week-1stday", a YYYYMMDD number, stored
    // in place of the pointer) and the first weekday counted from it, 1-based.
    union {
        const char* string;
        unsigned int word;
    } reference{};
    reference.string = ::nl_langinfo_l(_NL_TIME_WEEK_1STDAY, locale_.get());
    const char* first = ::nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, locale_.get());
    const std::optional<int> base = weekday_of_number(reference.word);
    if (!base || first == nullptr || first[0] < 1 || first[0] > kDaysPerWeek) return kSunday;
    return (*base + first[0] - 1) % kDaysPerWeek;
}

std::optional<std::string> LocaleTime::try_format(Day day, const char* format) const {
    if (!locale_) return std::nullopt;
    const std::tm t = noon_of(day);
    std::array<char, 256> buffer{};
    const std::size_t n = ::strftime_l(buffer.data(), buffer.size(), format, &t, locale_.get());
    std::string text(buffer.data(), n);
    if (n == 0 || !valid_utf8(text)) return std::nullopt;
    return text;
}

std::string LocaleTime::format(Day day, const char* format) const {
    return try_format(day, format).value_or(date_text(day));
}

std::string LocaleTime::weekday_name(int weekday) const {
    const int w = ((weekday % kDaysPerWeek) + kDaysPerWeek) % kDaysPerWeek;
    // 1970-01-05 was a Monday.
    return try_format(4 + w, "%a").value_or(kEnglishDays[static_cast<std::size_t>(w)]);
}

}  // namespace history
