#include "timers/text.h"

#include <fmt/format.h>

#include "i18n/clock_format.h"
#include "i18n/text.h"

#include <algorithm>

namespace timers {

std::string format_short(std::uint32_t secs) {
    const std::uint32_t h = secs / 3600;
    const std::uint32_t m = (secs % 3600) / 60;
    const std::uint32_t s = secs % 60;
    // Each combination whole, so that a language may join its units its own way.
    // TRANSLATORS: durations with abbreviated units: hours, minutes, seconds.
    const auto hours = fmt::arg("h", h);
    const auto minutes = fmt::arg("min", m);
    const auto seconds = fmt::arg("s", s);
    if (h > 0 && m > 0 && s > 0) return i18n::tr_fmt("{h} h {min} min {s} s", hours, minutes, seconds);
    if (h > 0 && m > 0) return i18n::tr_fmt("{h} h {min} min", hours, minutes);
    if (h > 0 && s > 0) return i18n::tr_fmt("{h} h {s} s", hours, seconds);
    if (h > 0) return i18n::tr_fmt("{h} h", hours);
    if (m > 0 && s > 0) return i18n::tr_fmt("{min} min {s} s", minutes, seconds);
    if (m > 0) return i18n::tr_fmt("{min} min", minutes);
    if (s > 0) return i18n::tr_fmt("{s} s", seconds);
    return {};
}

std::string countdown_text(std::uint32_t secs) {
    const std::uint32_t h = secs / 3600;
    const std::uint32_t m = (secs % 3600) / 60;
    const std::uint32_t s = secs % 60;
    // Hours run on past a day: 90061 gives "25:01:01".
    if (secs > 3599) return fmt::format("{}:{:02}:{:02}", h, m, s);
    return fmt::format("{:02}:{:02}", m, s);
}

float timer_progress(const model::Timer& timer) {
    // Avoids dividing by zero below.
    if (timer.total_secs == 0) return 0.0f;
    const float done = 1.0f - static_cast<float>(timer.remaining_secs) / static_cast<float>(timer.total_secs);
    // More time left than the total would go negative: 90 of 60 gives -0.5, held at 0.
    return std::clamp(done, 0.0f, 1.0f);
}

std::string created_text(std::int64_t created_at, const i18n::ClockFormat& clock) {
    // TRANSLATORS: on a timer's card, before the date and time it was made.
    return i18n::tr_fmt("Created {}", clock.date_and_time(created_at));
}

}  // namespace timers
