// Reading the settings document.
//
// simdjson's On-Demand reader walks the text once, in order, and hands over every member name
// (unescaped) and every value. Each known member is converted with its type and range checked; an
// unknown member is still checked to be valid JSON (and free of duplicate names) and then
// dropped. Numbers are taken as their text: a number beyond the range of a double is valid JSON
// and must not reject the document when it stands in an unknown member or as the volume.
#include <array>
#include <bitset>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include <simdjson.h>

#include "settings/document.h"
#include "settings/enum_names.h"

namespace settings {

namespace {

namespace od = simdjson::ondemand;

// Objects and arrays nested deeper than this reject the document (the document itself is four
// levels deep).
constexpr int kMaxDepth = 64;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` is a number as JSON writes one: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
// simdjson finds where a number ends but checks its form only while converting it to a machine
// number, which fails for numbers beyond a double's range; their form is checked here instead.
bool is_json_number(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        return i > start;
    };
    if (i < text.size() && text[i] == '-') ++i;
    if (i < text.size() && text[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == text.size();
}

// The text of a number value, without the white space that may follow it. Empty when it is not a
// valid JSON number.
std::string_view number_text(od::value& value) {
    std::string_view token = value.raw_json_token();
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' ||
                              token.back() == '\r')) {
        token.remove_suffix(1);
    }
    return is_json_number(token) ? token : std::string_view();
}

// A JSON number rounded to single precision; magnitudes beyond the float range become the largest
// float of that sign rather than an infinity, which JSON could not write back.
float float_from_text(std::string_view text) {
    struct FreeLocale {
        void operator()(locale_t locale) const { ::freelocale(locale); }
    };
    // The conversion must not depend on the process's locale (a decimal comma).
    const std::unique_ptr<std::remove_pointer_t<locale_t>, FreeLocale> c_locale(
        ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr)));
    if (!c_locale) throw std::bad_alloc();
    const std::string terminated(text);
    const float value = ::strtof_l(terminated.c_str(), nullptr, c_locale.get());
    if (std::isinf(value)) return std::copysign(std::numeric_limits<float>::max(), value);
    return value;
}

// Every converter leaves `out` untouched when it fails.

bool read_value(od::value& value, bool& out) { return !value.get_bool().get(out); }

template <typename T>
    requires std::unsigned_integral<T> && (!std::same_as<T, bool>)
bool read_value(od::value& value, T& out) {
    std::uint64_t number = 0;
    if (value.get_uint64().get(number)) {
        // Of the integers written with a minus sign only "-0" fits.
        std::int64_t negative = 0;
        if (value.get_int64().get(negative) || negative != 0) return false;
    }
    if (number > std::numeric_limits<T>::max()) return false;
    out = static_cast<T>(number);
    return true;
}

bool read_value(od::value& value, std::int64_t& out) { return !value.get_int64().get(out); }

// Any JSON number, whatever its size.
bool read_value(od::value& value, float& out) {
    od::json_type type{};
    if (value.type().get(type) || type != od::json_type::number) return false;
    const std::string_view text = number_text(value);
    if (text.empty()) return false;
    out = float_from_text(text);
    return true;
}

bool read_value(od::value& value, std::string& out) {
    std::string_view text;
    if (value.get_string().get(text)) return false;
    out = text;
    return true;
}

template <typename Enum>
    requires std::is_enum_v<Enum>
bool read_value(od::value& value, Enum& out) {
    std::string_view name;
    if (value.get_string().get(name)) return false;
    const std::optional<Enum> found = enum_from_name<Enum>(name);
    if (!found) return false;
    out = *found;
    return true;
}

// Calls `read_element` with each element of an array value; false on the first failure.
template <typename ReadElement>
bool for_each_element(od::value& value, int depth, ReadElement&& read_element) {
    if (depth > kMaxDepth) return false;
    od::array array;
    if (value.get_array().get(array)) return false;
    for (auto element : array) {
        od::value item;
        if (std::move(element).get(item) || !read_element(item)) return false;
    }
    return true;
}

bool check_value(od::value& value, int depth);

// The member names of one kind of object, and which of them must be present.
template <std::size_t N>
struct Shape {
    std::array<std::string_view, N> names;
    std::bitset<N> required;
};

// Reads the members of an object value: a known name (its position in `shape.names`) goes to
// `read_member`, an unknown one is checked and skipped. A name given twice, a failed member or a
// missing required member rejects the object.
template <std::size_t N, typename ReadMember>
bool read_object(od::object& object, const Shape<N>& shape, int depth, ReadMember&& read_member) {
    if (depth > kMaxDepth) return false;
    std::bitset<N> seen;
    std::unordered_set<std::string_view> unknown;  // views into the reader's own string buffer
    for (auto member : object) {
        od::field field;
        std::string_view name;
        if (std::move(member).get(field) || field.unescaped_key().get(name)) return false;
        std::size_t known = 0;
        while (known < N && shape.names[known] != name) ++known;
        if (known < N) {
            if (seen[known]) return false;
            seen[known] = true;
            if (!read_member(known, field.value())) return false;
        } else if (!unknown.insert(name).second || !check_value(field.value(), depth + 1)) {
            return false;
        }
    }
    return (shape.required & ~seen).none();
}

template <std::size_t N, typename ReadMember>
bool read_object(od::value& value, const Shape<N>& shape, int depth, ReadMember&& read_member) {
    od::object object;
    if (value.get_object().get(object)) return false;
    return read_object(object, shape, depth, std::forward<ReadMember>(read_member));
}

// Any JSON value in an unknown member: valid, and without duplicate names in its objects.
bool check_value(od::value& value, int depth) {
    od::json_type type{};
    if (value.type().get(type)) return false;
    switch (type) {
        case od::json_type::object: {
            constexpr Shape<0> kNoMembers{};
            return read_object(value, kNoMembers, depth, [](std::size_t, od::value&) { return false; });
        }
        case od::json_type::array:
            return for_each_element(value, depth, [&](od::value& item) { return check_value(item, depth + 1); });
        case od::json_type::string: {
            std::string_view text;
            return !value.get_string().get(text);
        }
        case od::json_type::number: return !number_text(value).empty();
        case od::json_type::boolean: {
            bool flag = false;
            return !value.get_bool().get(flag);
        }
        case od::json_type::null: {
            bool null = false;
            return !value.is_null().get(null) && null;
        }
    }
    return false;
}

// Records, which take the depth at which they stand.
bool read_value(od::value& value, model::Alarm& out, int depth);
bool read_value(od::value& value, model::Timer& out, int depth);
bool read_value(od::value& value, pomodoro::Pomodoro& out, int depth);
bool read_value(od::value& value, pomodoro::PomodoroConfig& out, int depth);

// Elements that are not records ignore the depth.
template <typename T>
bool read_value(od::value& value, T& out, int /*depth*/) {
    return read_value(value, out);
}

template <typename T, std::size_t N>
bool read_exactly(od::value& value, int depth, std::array<T, N>& out) {
    std::array<T, N> items{};
    std::size_t count = 0;
    const bool ok = for_each_element(value, depth, [&](od::value& item) {
        return count < N && read_value(item, items[count++], depth + 1);
    });
    if (!ok || count != N) return false;
    out = items;
    return true;
}

template <typename T>
bool read_list(od::value& value, int depth, std::vector<T>& out) {
    std::vector<T> items;
    const bool ok = for_each_element(value, depth, [&](od::value& item) {
        return read_value(item, items.emplace_back(), depth + 1);
    });
    if (ok) out = std::move(items);
    return ok;
}

// Records, by their member names in written order.

constexpr Shape<7> kAlarmShape{{"id", "hour", "minute", "days", "enabled", "label", "vibrate"}, 0b1111111};

bool read_value(od::value& value, model::Alarm& out, int depth) {
    model::Alarm alarm;
    const bool ok = read_object(value, kAlarmShape, depth, [&](std::size_t member, od::value& v) {
        switch (member) {
            case 0: return read_value(v, alarm.id);
            case 1: return read_value(v, alarm.hour);
            case 2: return read_value(v, alarm.minute);
            case 3: return read_exactly(v, depth + 1, alarm.days);
            case 4: return read_value(v, alarm.enabled);
            case 5: return read_value(v, alarm.label);
            default: return read_value(v, alarm.vibrate);
        }
    });
    if (ok) out = std::move(alarm);
    return ok;
}

constexpr Shape<6> kTimerShape{{"id", "label", "total_secs", "remaining_secs", "state", "created_at"}, 0b111111};

bool read_value(od::value& value, model::Timer& out, int depth) {
    model::Timer timer;
    const bool ok = read_object(value, kTimerShape, depth, [&](std::size_t member, od::value& v) {
        switch (member) {
            case 0: return read_value(v, timer.id);
            case 1: return read_value(v, timer.label);
            case 2: return read_value(v, timer.total_secs);
            case 3: return read_value(v, timer.remaining_secs);
            case 4: return read_value(v, timer.state);
            default: return read_value(v, timer.created_at);
        }
    });
    if (ok) out = std::move(timer);
    return ok;
}

// `scene` may be missing.
constexpr Shape<6> kPomodoroShape{{"activity", "phase", "state", "remaining_secs", "completed", "scene"}, 0b011111};

bool read_value(od::value& value, pomodoro::Pomodoro& out, int depth) {
    pomodoro::Pomodoro run;
    const bool ok = read_object(value, kPomodoroShape, depth, [&](std::size_t member, od::value& v) {
        switch (member) {
            case 0: return read_value(v, run.activity);
            case 1: return read_value(v, run.phase);
            case 2: return read_value(v, run.state);
            case 3: return read_value(v, run.remaining_secs);
            case 4: return read_value(v, run.completed);
            default: return read_value(v, run.scene);
        }
    });
    if (ok) out = run;
    return ok;
}

constexpr Shape<4> kConfigShape{{"work_secs", "short_break_secs", "long_break_secs", "rounds_before_long"}, 0b1111};

bool read_value(od::value& value, pomodoro::PomodoroConfig& out, int depth) {
    pomodoro::PomodoroConfig config;
    const bool ok = read_object(value, kConfigShape, depth, [&](std::size_t member, od::value& v) {
        switch (member) {
            case 0: return read_value(v, config.work_secs);
            case 1: return read_value(v, config.short_break_secs);
            case 2: return read_value(v, config.long_break_secs);
            default: return read_value(v, config.rounds_before_long);
        }
    });
    if (ok) out = config;
    return ok;
}

// Only `active_tab` is required at the top.
constexpr Shape<11> kSettingsShape{{"active_tab", "alarms", "next_alarm_id", "timers", "next_timer_id", "pomodoro",
                                    "pomodoro_configs", "pomodoro_autostart", "pomodoro_chain", "audio_volume",
                                    "audio_muted"},
                                   0b1};

bool read_settings(od::object& top, Settings& out) {
    constexpr int kTop = 1;
    return read_object(top, kSettingsShape, kTop, [&](std::size_t member, od::value& v) {
        switch (member) {
            case 0: return read_value(v, out.active_tab);
            case 1: return read_list(v, kTop + 1, out.alarms);
            case 2: return read_value(v, out.next_alarm_id);
            case 3: return read_list(v, kTop + 1, out.timers);
            case 4: return read_value(v, out.next_timer_id);
            case 5: return read_value(v, out.pomodoro, kTop + 1);
            case 6: return read_exactly(v, kTop + 1, out.pomodoro_configs);
            case 7: return read_value(v, out.pomodoro_autostart);
            case 8: return read_list(v, kTop + 1, out.pomodoro_chain);
            case 9: return read_value(v, out.audio_volume);
            default: return read_value(v, out.audio_muted);
        }
    });
}

}  // namespace

static_assert(kReadSlack >= simdjson::SIMDJSON_PADDING);

std::optional<Settings> read_document(std::string_view text) {
    std::string copy;
    copy.reserve(text.size() + kReadSlack);
    copy = text;
    return read_document(std::move(copy));
}

std::optional<Settings> read_document(std::string&& text) try {
    // The document never starts with a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    const std::size_t length = text.size();
    text.append(kReadSlack, ' ');  // simdjson reads whole blocks past the end of the text
    od::parser parser;
    od::document document;
    od::object top;
    // Checks the whole text for valid UTF-8 before anything is read.
    if (parser.iterate(text.data(), length, text.size()).get(document) || document.get_object().get(top)) {
        return std::nullopt;
    }
    Settings settings;
    if (!read_settings(top, settings)) return std::nullopt;
    // Nothing but white space may follow the object.
    const char* rest = nullptr;
    if (document.current_location().get(rest) != simdjson::OUT_OF_BOUNDS) return std::nullopt;
    return settings;
} catch (...) {
    return std::nullopt;
}

}  // namespace settings
