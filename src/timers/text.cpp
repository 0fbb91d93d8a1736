/*
 * Turns second counts into duration and countdown text, a timer's remaining time into a fraction,
 * and a Unix time into a local date line. The functions don't call each other and keep no state.
 */
#include "timers/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <limits>

namespace timers {

std::string format_short(std::uint32_t secs) {
    const std::uint32_t hours = secs / 3600;
    const std::uint32_t minutes = (secs % 3600) / 60;
    const std::uint32_t seconds = secs % 60;
    std::string text;
    auto add = [&text](std::uint32_t value, const char* unit) {
        if (!text.empty()) text += ' ';
        text += fmt::format("{} {}", value, unit);
    };
    // Parts that are zero are left out, so 7260 gives "2 h 1 min".
    if (secs >= 3600) add(hours, "h");
    if (minutes > 0) add(minutes, "min");
    if (seconds > 0) add(seconds, "s");
    return text;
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

std::string created_text(std::int64_t created_at) {
    std::string text = "Created ";
    // A narrower time_t would change an out-of-range value in the cast below.
    if constexpr (sizeof(std::time_t) < sizeof(std::int64_t)) {
        if (created_at < std::numeric_limits<std::time_t>::min() ||
            created_at > std::numeric_limits<std::time_t>::max())
            return text;
    }
    const auto when = static_cast<std::time_t>(created_at);
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) return text;
    std::array<char, 64> buf{};
    const std::size_t len = std::strftime(buf.data(), buf.size(), "%d.%m.%Y, %H:%M", &local);
    text.append(buf.data(), len);
    return text;
}

}  // namespace timers
