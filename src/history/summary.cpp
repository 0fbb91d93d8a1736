#include "history/summary.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "clocks/wall_time.h"
#include "history/calendar.h"
#include "i18n/locale_time.h"
#include "i18n/messages.h"
#include "i18n/text.h"
#include "model/alarm.h"

namespace history {

namespace {

using Seconds = std::array<std::int64_t, pomodoro::kActivityCount>;

std::int64_t total_of(const Seconds& secs) {
    std::int64_t total = 0;
    for (const std::int64_t s : secs) total += s;
    return total;
}

// `headline` is a text marked with N_ whose placeholder {time} takes the period's focused time.
Period period(const Seconds& secs, const char* headline) {
    Period p;
    p.headline = i18n::tr_fmt(headline, fmt::arg("time", duration_text(total_of(secs))));
    const std::int64_t largest = *std::max_element(secs.begin(), secs.end());
    for (const pomodoro::Activity a : pomodoro::kAllActivities) {
        const std::int64_t s = secs[pomodoro::index(a)];
        if (s <= 0) continue;
        p.bars.push_back({a, static_cast<float>(static_cast<double>(s) / static_cast<double>(largest)), duration_text(s)});
    }
    return p;
}

// 1 for the quietest days up to kMapLevels for the busiest, in equal steps of the busiest day.
std::uint8_t level(std::int64_t secs, std::int64_t busiest) {
    if (secs <= 0 || busiest <= 0) return 0;
    const double share = static_cast<double>(secs) / static_cast<double>(busiest);
    // Rounding up gives even one second level 1. With a busiest day of 7200 s, 3600 s is level 2,
    // 3601 s is level 3 and 7200 s is level 4.
    return static_cast<std::uint8_t>(std::clamp(std::ceil(share * kMapLevels), 1.0, static_cast<double>(kMapLevels)));
}

// How the map names days. The locale's weekdays and dates; but where the locale is C while the
// texts are in another language (the user's locale is not installed, only its catalogue), the
// weekdays of the texts' language and the day.month.year of the timers' cards, so that the window
// does not speak two languages.
struct DayNames {
    const i18n::LocaleTime& locale;
    bool from_texts = locale.is_c() && !i18n::catalogue_language().empty();

    std::string weekday(int w) const {
        return from_texts ? std::string(model::day_name(static_cast<std::size_t>(((w % kDaysPerWeek) + kDaysPerWeek) % kDaysPerWeek)))
                          : locale.weekday_name(w);
    }
    std::string day(Day d) const {
        if (!from_texts) return locale.format(d, "%a %x").value_or(date_text(d));
        return weekday(static_cast<int>(clocks::weekday(d))) + " " + locale.format(d, "%d.%m.%Y").value_or(date_text(d));
    }
};

void fill_map(Summary& summary, const Sums& sums, const i18n::LocaleTime& locale) {
    const DayNames names{locale};
    const std::int64_t busiest = *std::max_element(sums.map_secs.begin(), sums.map_secs.end());
    for (int i = 0; i < kMapDays; ++i) {
        const Day day = sums.map_first + i;
        MapDay& cell = summary.map[static_cast<std::size_t>(i)];
        cell.future = day > sums.today;
        if (cell.future) continue;
        const std::int64_t secs = sums.map_secs[static_cast<std::size_t>(i)];
        cell.level = level(secs, busiest);
        // TRANSLATORS: a day of the History window's calendar map and the time focused on it.
        cell.text = i18n::tr_fmt("{day}: {time}", fmt::arg("day", names.day(day)), fmt::arg("time", duration_text(secs)));
    }
    summary.today_index = static_cast<int>(sums.today - sums.map_first);
    const int first = static_cast<int>(clocks::weekday(sums.week_first));
    for (int r = 0; r < kDaysPerWeek; ++r) summary.row_names[static_cast<std::size_t>(r)] = names.weekday(first + r);
    std::int64_t total = 0;
    for (const std::int64_t s : sums.map_secs) total += s;
    // TRANSLATORS: the focused time of the calendar map's weeks, and their number.
    summary.map_headline = i18n::tr_plural(kMapWeeks, "{time} in the last {n} week", "{time} in the last {n} weeks",
                                           fmt::arg("time", duration_text(total)));
}

std::string streak_text(std::uint32_t days) {
    if (days == 0) return _("No streak yet");
    return i18n::tr_plural(days, "{n} day in a row", "{n} days in a row");
}

}  // namespace

std::string duration_text(std::int64_t secs) {
    const std::int64_t minutes = std::max<std::int64_t>(secs, 0) / 60;
    const std::int64_t h = minutes / 60;
    const std::int64_t m = minutes % 60;
    if (h == 0) return i18n::tr_fmt("{min} min", fmt::arg("min", m));
    if (m == 0) return i18n::tr_fmt("{h} h", fmt::arg("h", h));
    return i18n::tr_fmt("{h} h {min} min", fmt::arg("h", h), fmt::arg("min", m));
}

Summary summarise(const Sums& sums, const i18n::LocaleTime& locale) {
    Summary summary;
    summary.state = Summary::State::Ready;
    summary.today = period(sums.today_secs, N_("{time} focused today"));
    summary.week = period(sums.week_secs, N_("{time} focused this week"));
    fill_map(summary, sums, locale);
    summary.streak_days = sums.streak_days;
    summary.streak = streak_text(sums.streak_days);
    return summary;
}

}  // namespace history
