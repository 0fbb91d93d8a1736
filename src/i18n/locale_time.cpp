#include "i18n/locale_time.h"

#include <array>
#include <cstring>
#include <ctime>
#include <string_view>

#include <fmt/format.h>
#include <langinfo.h>
#include <utf8proc.h>

namespace i18n {

namespace {

constexpr int kDaysPerWeek = 7;
constexpr std::int64_t kSecsPerDay = 86400;
constexpr std::array<const char*, kDaysPerWeek> kEnglishDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

locale_t time_locale(const char* name) {
    if (locale_t l = ::newlocale(LC_TIME_MASK, name, static_cast<locale_t>(nullptr))) return l;
    return ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
}

bool valid_utf8(std::string_view text) {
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
std::tm noon_of(std::int64_t day) {
    const auto noon = static_cast<std::time_t>(day * kSecsPerDay + kSecsPerDay / 2);
    std::tm t{};
    ::gmtime_r(&noon, &t);
    return t;
}

// The weekday of a "YYYYMMDD" number, Monday = 0; nullopt when it is no date.
std::optional<int> weekday_of_number(unsigned int yyyymmdd) {
    std::tm t{};
    t.tm_year = static_cast<int>(yyyymmdd / 10000) - 1900;
    t.tm_mon = static_cast<int>(yyyymmdd / 100 % 100) - 1;
    t.tm_mday = static_cast<int>(yyyymmdd % 100);
    t.tm_hour = 12;
    if (t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday < 1 || t.tm_mday > 31) return std::nullopt;
    const int month = t.tm_mon;
    if (::timegm(&t) == static_cast<std::time_t>(-1) || t.tm_mon != month) return std::nullopt;
    return (t.tm_wday + 6) % kDaysPerWeek;
}

// A langinfo text of the locale, "" where it has none or it is not UTF-8.
std::string_view info(nl_item item, locale_t locale) {
    const char* text = ::nl_langinfo_l(item, locale);
    if (text == nullptr || !valid_utf8(text)) return {};
    return text;
}

}  // namespace

void LocaleTime::Free::operator()(locale_t locale) const {
    if (locale != static_cast<locale_t>(nullptr)) ::freelocale(locale);
}

LocaleTime LocaleTime::from_environment() { return LocaleTime(""); }

LocaleTime::LocaleTime(const char* name) : locale_(time_locale(name)) {}

bool LocaleTime::is_c() const {
    if (!locale_) return true;
    const std::string_view name = info(_NL_LOCALE_NAME(LC_TIME), locale_.get());
    return name == "C" || name == "POSIX" || name.starts_with("C.");
}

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

std::optional<std::string> LocaleTime::format(std::int64_t day, const char* format) const {
    if (!locale_) return std::nullopt;
    const std::tm t = noon_of(day);
    std::array<char, 256> buffer{};
    const std::size_t n = ::strftime_l(buffer.data(), buffer.size(), format, &t, locale_.get());
    std::string text(buffer.data(), n);
    if (n == 0 || !valid_utf8(text)) return std::nullopt;
    return text;
}

std::string LocaleTime::weekday_name(int weekday) const {
    const int w = ((weekday % kDaysPerWeek) + kDaysPerWeek) % kDaysPerWeek;
    // 1970-01-05 was a Monday.
    return format(4 + w, "%a").value_or(kEnglishDays[static_cast<std::size_t>(w)]);
}

HourCycle LocaleTime::hour_cycle() const {
    if (!locale_) return HourCycle::H24;
    // The locale's time format names its hours: %H or %k (0-23), %I or %l (1-12), %r (the
    // 12-hour format itself).
    const std::string_view format = info(T_FMT, locale_.get());
    for (std::size_t at = format.find('%'); at != std::string_view::npos && at + 1 < format.size();
         at = format.find('%', at + 2)) {
        const char c = format[at + 1];
        if (c == 'I' || c == 'l' || c == 'r') return HourCycle::H12;
        if (c == 'H' || c == 'k' || c == 'T' || c == 'R') return HourCycle::H24;
    }
    return HourCycle::H24;
}

std::string LocaleTime::time_of_day(int hour, int minute, HourCycle cycle) const {
    if (cycle == HourCycle::H24) return fmt::format("{:02}:{:02}", hour, minute);
    const bool afternoon = hour % 24 >= 12;
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    std::string_view mark = locale_ ? info(afternoon ? PM_STR : AM_STR, locale_.get()) : std::string_view();
    std::string_view ampm_format = locale_ ? info(T_FMT_AMPM, locale_.get()) : std::string_view();
    if (mark.empty()) {
        mark = afternoon ? "PM" : "AM";
        ampm_format = {};
    }
    // The mark goes before the time where the locale's 12-hour format puts it first.
    if (ampm_format.starts_with("%p")) {
        const bool spaced = ampm_format.size() > 2 && ampm_format[2] == ' ';
        return fmt::format("{}{}{}:{:02}", mark, spaced ? " " : "", shown, minute);
    }
    return fmt::format("{}:{:02} {}", shown, minute, mark);
}

}  // namespace i18n
