/*
 * Renders one Status snapshot as a plain line, a JSON object and a status bar object. The plain
 * line and the bar's tooltip share parts_of(), so they list the same things in the same order and
 * differ in separator and escaping. The JSON form takes its values from the snapshot directly and
 * uses fixed lower-case names instead of display names. status_texts() builds the three forms
 * together, and StatusTexts::in() picks one.
 */
#include "launch/status.h"

#include <array>
#include <chrono>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "model/alarm.h"

namespace launch {

namespace {

using Json = nlohmann::ordered_json;

// Looked up by the enumerator's numeric value, so the order here must follow the enum's; a new
// activity needs its name at the same position.
constexpr std::array<const char*, pomodoro::kActivityCount> kActivityNames = {
    "work", "reading", "surfing", "meditation", "study", "deep_work", "rest", "exercise"};
constexpr std::array<const char*, 3> kPhaseNames = {"work", "short_break", "long_break"};
constexpr std::array<const char*, 3> kCycleStateNames = {"idle", "running", "paused"};

template <typename Enum, std::size_t N>
const char* name_in(const std::array<const char*, N>& names, Enum value) {
    // A value past the table yields its first name instead of reading out of bounds; a negative
    // one becomes a huge size_t and ends up there too.
    const auto position = static_cast<std::size_t>(value);
    return position < N ? names[position] : names[0];
}

const char* timer_state_name(model::TimerState state) {
    switch (state) {
        case model::TimerState::Idle: return "idle";
        case model::TimerState::Running: return "running";
        case model::TimerState::Paused: return "paused";
        case model::TimerState::Finished: return "finished";
    }
    return "idle";
}

// A label on one line: control characters (a line feed, a tab) become spaces.
std::string one_line(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        // Without the cast, a signed char makes the bytes of a non-ASCII character negative, hence
        // below 0x20, and each would turn into a space.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    return line;
}

std::string label_of(const Status::Countdown& timer) { return timer.label.empty() ? "Timer" : one_line(timer.label); }

// A focus phase shows what is focused on; a break, which break.
std::string cycle_text(const Status& status) {
    const char* what = status.phase == pomodoro::Phase::Work ? pomodoro::display_name(status.activity)
                                                              : pomodoro::display_name(status.phase);
    // A worked time takes precedence over the remaining one: 754 seconds worked read "12:34 so
    // far".
    std::string text = status.worked_secs ? fmt::format("{} {} so far", what, clock_text(*status.worked_secs))
                                          : fmt::format("{} {}", what, clock_text(status.remaining_secs));
    if (status.state == pomodoro::PomodoroState::Paused) text += " paused";
    if (status.state == pomodoro::PomodoroState::Idle) text += " idle";
    return text;
}

std::string countdown_text(const Status::Countdown& timer) {
    std::string text = fmt::format("{} {}", label_of(timer), clock_text(timer.remaining_secs));
    if (timer.state == model::TimerState::Paused) text += " paused";
    return text;
}

// The local calendar day and minute of a local time.
struct LocalMinute {
    std::chrono::year_month_day date;
    std::size_t weekday = 0;  // Monday = 0
    int hour = 0;
    int minute = 0;
};

LocalMinute local_minute(std::int64_t local_secs) {
    const std::chrono::sys_seconds at{std::chrono::seconds(local_secs)};
    // The seconds are already local, so no time zone is applied. floor also holds before 1970: -60
    // falls on the previous day at 23:59, where truncation would give day 0 and a negative time.
    const auto day = std::chrono::floor<std::chrono::days>(at);
    const std::chrono::hh_mm_ss time{at - day};
    // iso_encoding() counts Monday as 1 to Sunday as 7; less one, Friday becomes 4.
    return {std::chrono::year_month_day{day}, std::chrono::weekday{day}.iso_encoding() - 1u,
            static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count())};
}

std::string alarm_text(std::int64_t local_secs) {
    const LocalMinute at = local_minute(local_secs);
    return fmt::format("next alarm {} {:02}:{:02}", model::day_name(at.weekday), at.hour, at.minute);
}

std::string alarm_stamp(std::int64_t local_secs) {
    const LocalMinute at = local_minute(local_secs);
    // Zero padding keeps the width fixed: 27000 gives "1970-01-01T07:30".
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}", static_cast<int>(at.date.year()),
                       static_cast<unsigned>(at.date.month()), static_cast<unsigned>(at.date.day()), at.hour,
                       at.minute);
}

// The parts of the line, in order: the cycle, each countdown, the next alarm.
std::vector<std::string> parts_of(const Status& status) {
    std::vector<std::string> parts{cycle_text(status)};
    for (const Status::Countdown& timer : status.timers) parts.push_back(countdown_text(timer));
    if (status.next_alarm) parts.push_back(alarm_text(*status.next_alarm));
    return parts;
}

// Waybar reads its texts as Pango markup: a label's "<" or "&" must stay text.
std::string markup_escaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    // One pass over the input, so the ampersand of an entity just added is not escaped a second
    // time.
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&apos;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

// One line: no line feed inside, bytes that are not UTF-8 replaced.
std::string dumped(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

std::string clock_text(std::uint32_t secs) {
    // 3599 seconds give "59:59", 3600 give "1:00:00" and 3661 give "1:01:01".
    if (secs >= 3600) return fmt::format("{}:{:02}:{:02}", secs / 3600, secs / 60 % 60, secs % 60);
    return fmt::format("{}:{:02}", secs / 60, secs % 60);
}

std::string status_line(const Status& status) { return fmt::format("{}", fmt::join(parts_of(status), " · ")); }

std::string status_json(const Status& status) {
    Json timers = Json::array();
    for (const Status::Countdown& timer : status.timers) {
        // The label goes in as stored, without one_line() or the "Timer" fallback: JSON escapes a
        // line feed itself, and an empty label stays empty.
        timers.push_back(
            {{"label", timer.label}, {"state", timer_state_name(timer.state)}, {"remaining_secs", timer.remaining_secs}});
    }
    // The ordered Json type keeps the keys in the order written here. An absent worked time or
    // alarm becomes null, so readers find the key either way.
    const Json json = {
        {"pomodoro",
         {{"activity", name_in(kActivityNames, status.activity)},
          {"phase", name_in(kPhaseNames, status.phase)},
          {"state", name_in(kCycleStateNames, status.state)},
          {"remaining_secs", status.remaining_secs},
          {"worked_secs", status.worked_secs ? Json(*status.worked_secs) : Json(nullptr)}}},
        {"timers", std::move(timers)},
        {"next_alarm", status.next_alarm ? Json(alarm_stamp(*status.next_alarm)) : Json(nullptr)},
    };
    return dumped(json);
}

std::string waybar_json(const Status& status) {
    std::string text = cycle_text(status);
    // The front countdown is the one that ends first as long as the list keeps its order, running
    // before paused and soonest first.
    if (!status.timers.empty()) text += " · " + countdown_text(status.timers.front());
    const Json json = {
        {"text", markup_escaped(text)},
        {"tooltip", markup_escaped(fmt::format("{}", fmt::join(parts_of(status), "\n")))},
        {"class", Json::array({name_in(kCycleStateNames, status.state), name_in(kPhaseNames, status.phase)})},
    };
    return dumped(json);
}

// The reference points into this object and must not outlive it.
const std::string& StatusTexts::in(StatusForm form) const {
    switch (form) {
        case StatusForm::Json: return json;
        case StatusForm::Waybar: return waybar;
        case StatusForm::Text: break;
    }
    return line;
}

// Filled by position: the order must match the members of StatusTexts, and as they are all strings
// a swap would still compile.
StatusTexts status_texts(const Status& status) { return {status_line(status), status_json(status), waybar_json(status)}; }

}  // namespace launch
