/*
 * Turns a settings value into JSON text and back. write_document builds the text by hand from the
 * inside out: small functions render each value, and object_text and array_text join the pieces.
 * read_document checks the encoding, parses the text into a tree and converts it through the
 * read_value overloads, which call each other for nested values by way of read_member. Conversion
 * is all or nothing: one bad known member anywhere makes the whole read return nullopt. Member
 * names are spelled out separately on both sides and have to agree.
 */
#include "settings/document.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <utf8proc.h>

#include "settings/enum_names.h"

namespace settings {

namespace {

using Json = nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Writing
//
// The layout is fixed: two spaces per nesting level, one member or element per line, empty
// arrays as [] and no line feed after the last brace. Each value is rendered at its own depth and
// spliced into its parent.

using Member = std::pair<std::string_view, std::string>;

// Depth 0 gives an empty string, so the outermost braces stand at the left edge.
std::string indent(int depth) { return std::string(static_cast<std::size_t>(depth) * 2, ' '); }

// A JSON string literal. Text that is not valid UTF-8 has its bad bytes replaced by U+FFFD so
// that the document stays readable.
std::string json_string(std::string_view text) {
    return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// `depth` is the level of the object's own braces; its members go one level deeper. The opening
// brace gets no indent because it follows a member name or an indent the caller has already
// written. Member values must arrive as finished JSON text, while names are quoted here.
std::string object_text(const std::vector<Member>& members, int depth) {
    std::string out = "{\n";
    for (std::size_t i = 0; i < members.size(); ++i) {
        out += indent(depth + 1);
        out += json_string(members[i].first);
        out += ": ";
        out += members[i].second;
        // JSON allows no comma after the last member, so that one gets a bare line feed.
        out += i + 1 < members.size() ? ",\n" : "\n";
    }
    out += indent(depth);
    out += '}';
    return out;
}

// Takes finished JSON text for each item, with the same meaning of `depth` as object_text: the
// level of the brackets, not of the items.
std::string array_text(const std::vector<std::string>& items, int depth) {
    if (items.empty()) return "[]";
    std::string out = "[\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += indent(depth + 1);
        out += items[i];
        out += i + 1 < items.size() ? ",\n" : "\n";
    }
    out += indent(depth);
    out += ']';
    return out;
}

template <std::integral T>
std::string integer_text(T value) {
    return std::to_string(value);
}

std::string bool_text(bool value) { return value ? "true" : "false"; }

template <typename Enum>
std::string name_text(Enum value) {
    // Enums are stored by name rather than by number, so the order of the enumerators can change
    // without changing what a saved document means. enum_from_name has to accept each name written
    // here.
    return json_string(enum_name(value));
}

// The shortest decimal that reads back as the same float, in plain notation (no exponent) and
// always with a fractional part. JSON has no infinities or NaN: those are written as the nearest
// finite value (NaN as 0.0) so that the document can always be read back.
std::string volume_text(float value) {
    if (std::isnan(value)) value = 0.0f;
    if (std::isinf(value)) value = std::copysign(std::numeric_limits<float>::max(), value);

    // The shortest round-trip digits come as d.ddde±x; they are then placed around the point.
    char buffer[64];
    // With no precision given, to_chars picks the fewest digits that still read back as the same
    // float. 0.75 comes out as 7.5e-01 and 1 as 1e+00. A float needs at most nine significant
    // digits, so the buffer has ample room.
    const auto printed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(printed.ptr - buffer));
    const std::size_t e = scientific.find('e');
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a '+' after the 'e' is stepped over.
    std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+'), scientific.data() + scientific.size(),
                    exponent);

    std::string out;
    std::string digits;
    // Splits the part before the 'e': a minus sign goes straight to the output and the digits are
    // collected without their point, so 7.5 becomes "75".
    for (char c : scientific.substr(0, e)) {
        if (c == '-') out += c;
        if (c >= '0' && c <= '9') digits += c;
    }
    // How many digits stand left of the decimal point. Scientific form has one there, and the
    // exponent moves the point: for 7.5e-01 this is 0, for 1.25e+01 it is 2.
    const int before_point = exponent + 1;
    // The value is below 1, so zeros fill the gap after the point. 0.05 is 5e-02: before_point is
    // -1, which gives "0." then one zero then "5".
    if (before_point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-before_point), '0');
        out += digits;
    } else if (static_cast<std::size_t>(before_point) >= digits.size()) {
        // A whole number, padded with zeros up to the point. 1500 is 1.5e+03: digits "15" and
        // before_point 4 give "15", "00" and ".0". Zero itself has the single digit "0" and comes
        // out as "0.0".
        out += digits;
        out.append(static_cast<std::size_t>(before_point) - digits.size(), '0');
        out += ".0";
    } else {
        // The point falls inside the digits: 12.5 has digits "125" and before_point 2, giving
        // "12", "." and "5".
        out += digits.substr(0, static_cast<std::size_t>(before_point));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(before_point));
    }
    return out;
}

std::string alarm_text(const model::Alarm& alarm, int depth) {
    std::vector<std::string> days;
    for (bool day : alarm.days) days.push_back(bool_text(day));
    return object_text({{"id", integer_text(alarm.id)},
                        {"hour", integer_text(alarm.hour)},
                        {"minute", integer_text(alarm.minute)},
                        {"days", array_text(days, depth + 1)},
                        {"enabled", bool_text(alarm.enabled)},
                        {"label", json_string(alarm.label)},
                        {"vibrate", bool_text(alarm.vibrate)}},
                       depth);
}

std::string timer_text(const model::Timer& timer, int depth) {
    return object_text({{"id", integer_text(timer.id)},
                        {"label", json_string(timer.label)},
                        {"total_secs", integer_text(timer.total_secs)},
                        {"remaining_secs", integer_text(timer.remaining_secs)},
                        {"state", name_text(timer.state)},
                        {"created_at", integer_text(timer.created_at)}},
                       depth);
}

std::string pomodoro_text(const pomodoro::Pomodoro& run, int depth) {
    return object_text({{"activity", name_text(run.activity)},
                        {"phase", name_text(run.phase)},
                        {"state", name_text(run.state)},
                        {"remaining_secs", integer_text(run.remaining_secs)},
                        {"completed", integer_text(run.completed)},
                        {"scene", name_text(run.scene)}},
                       depth);
}

std::string config_text(const pomodoro::PomodoroConfig& config, int depth) {
    return object_text({{"work_secs", integer_text(config.work_secs)},
                        {"short_break_secs", integer_text(config.short_break_secs)},
                        {"long_break_secs", integer_text(config.long_break_secs)},
                        {"rounds_before_long", integer_text(config.rounds_before_long)}},
                       depth);
}

// ---------------------------------------------------------------------------------------------
// Reading
//
// The text is parsed into a JSON tree (rejecting duplicate member names on the way), then every
// known member is converted with its type and range checked. Unknown members are never looked at.

constexpr int kMaxDepth = 64;

// Optional forgives only a missing member. One that is present with a wrong type or an
// out-of-range value still fails.
enum class Presence { Required, Optional };

bool valid_utf8(std::string_view text) {
    auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    auto left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t code_point = 0;
        // utf8proc_iterate returns how many bytes the next code point took, or a negative error
        // code. Passing `left` keeps it within the text, so a sequence cut off at the end counts
        // as invalid. Empty text never enters the loop and is valid.
        const utf8proc_ssize_t used = utf8proc_iterate(bytes, left, &code_point);
        if (used <= 0) return false;
        bytes += used;
        left -= used;
    }
    return true;
}

// The JSON tree of the text; nullopt on a syntax error, a duplicate member name in any object, or
// nesting deeper than the reader allows.
std::optional<Json> parse_tree(std::string_view text) {
    // A stack with one set of names per object that is still open, innermost last. The same name
    // may therefore appear in an outer and an inner object: {"a":1,"b":{"a":2}} passes, while
    // {"a":1,"a":2} does not.
    std::vector<std::set<std::string>> open_objects;
    bool rejected = false;
    const Json::parser_callback_t watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
        // Depth 64 still passes and 65 does not. The flag is only read after the parse, which runs
        // on to its end.
        if (depth > kMaxDepth) rejected = true;
        switch (event) {
            case Json::parse_event_t::object_start: open_objects.emplace_back(); break;
            case Json::parse_event_t::object_end:
                if (!open_objects.empty()) open_objects.pop_back();
                break;
            case Json::parse_event_t::key:
                // insert reports false in `second` when the name is already in the set. The tree
                // itself cannot show this afterwards, since it holds one value per name.
                if (const auto* name = parsed.get_ptr<const Json::string_t*>();
                    name == nullptr || open_objects.empty() || !open_objects.back().insert(*name).second) {
                    rejected = true;
                }
                break;
            default: break;
        }
        // True keeps the value in the tree. False would drop just that value rather than fail the
        // parse, which is why rejection goes through the flag.
        return true;
    };
    // With exceptions off, a syntax error gives a discarded value, tested below.
    Json tree = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
    if (rejected || tree.is_discarded()) return std::nullopt;
    return tree;
}

// Every converter leaves `out` untouched when it fails.
bool read_value(const Json& j, bool& out);
bool read_value(const Json& j, std::int64_t& out);
bool read_value(const Json& j, float& out);
bool read_value(const Json& j, std::string& out);
bool read_value(const Json& j, model::Days& out);
bool read_value(const Json& j, model::Alarm& out);
bool read_value(const Json& j, model::Timer& out);
bool read_value(const Json& j, pomodoro::Pomodoro& out);
bool read_value(const Json& j, pomodoro::PomodoroConfig& out);
bool read_value(const Json& j, pomodoro::Configs& out);

// Takes an unsigned integer that fits the target type: for an 8-bit field 255 is stored and 256
// refused. A number written as 5.0 is a float to the parser and fails too. bool counts as
// unsigned_integral in the standard library, so it is excluded here and left to its own overload.
template <typename T>
    requires std::unsigned_integral<T> && (!std::same_as<T, bool>)
bool read_value(const Json& j, T& out) {
    if (const auto* value = j.get_ptr<const Json::number_unsigned_t*>()) {
        if (*value > std::numeric_limits<T>::max()) return false;
        out = static_cast<T>(*value);
        return true;
    }
    // Only integers written with a minus sign are left here; of those just "-0" fits.
    if (const auto* value = j.get_ptr<const Json::number_integer_t*>()) {
        if (*value != 0) return false;
        out = 0;
        return true;
    }
    return false;
}

// A name that enum_from_name does not know is a failure, not a fallback to some default value.
template <typename Enum>
    requires std::is_enum_v<Enum>
bool read_value(const Json& j, Enum& out) {
    const auto* name = j.get_ptr<const Json::string_t*>();
    if (name == nullptr) return false;
    const std::optional<Enum> value = enum_from_name<Enum>(*name);
    if (!value) return false;
    out = *value;
    return true;
}

template <typename T>
bool read_value(const Json& j, std::vector<T>& out) {
    if (!j.is_array()) return false;
    // Filled apart from `out`, so that a bad item halfway through leaves the caller's list as it
    // was. On success the old contents are replaced, and an empty array gives an empty list.
    std::vector<T> items(j.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!read_value(j[i], items[i])) return false;
    }
    out = std::move(items);
    return true;
}

// Has to stand after the read_value declarations above. The model and pomodoro types live in other
// namespaces, so argument-dependent lookup would not find an overload declared later in this one.
template <typename T>
bool read_member(const Json& object, const char* name, T& out, Presence presence = Presence::Required) {
    const auto found = object.find(name);
    // A missing optional member counts as success and leaves `out` at the value the caller gave
    // it. find also gives end() when the JSON value is not an object, so callers check is_object
    // first.
    if (found == object.end()) return presence == Presence::Optional;
    return read_value(*found, out);
}

// Accepts the literals true and false only; 0, 1 or "true" fail.
bool read_value(const Json& j, bool& out) {
    const auto* value = j.get_ptr<const Json::boolean_t*>();
    if (value == nullptr) return false;
    out = *value;
    return true;
}

// The parser stores integers without a minus sign as unsigned; its signed accessor also answers
// for those, so the unsigned case has to be taken first.
bool read_value(const Json& j, std::int64_t& out) {
    if (const auto* value = j.get_ptr<const Json::number_unsigned_t*>()) {
        // Compared as unsigned before the cast: 9223372036854775807 is the largest value taken,
        // and one more is refused instead of wrapping to a negative number.
        if (*value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        out = static_cast<std::int64_t>(*value);
        return true;
    }
    if (const auto* value = j.get_ptr<const Json::number_integer_t*>()) {
        out = *value;
        return true;
    }
    return false;
}

// Any JSON number, rounded to single precision. Magnitudes beyond the float range become the
// largest float of that sign rather than an infinity, which JSON could not write back.
bool read_value(const Json& j, float& out) {
    double value = 0.0;
    if (const auto* f = j.get_ptr<const Json::number_float_t*>()) {
        value = *f;
    } else if (const auto* u = j.get_ptr<const Json::number_unsigned_t*>()) {
        value = static_cast<double>(*u);
    } else if (const auto* i = j.get_ptr<const Json::number_integer_t*>()) {
        value = static_cast<double>(*i);
    } else {
        return false;
    }
    if (std::isnan(value)) return false;
    // The limit is tested in double, before narrowing, because converting a double outside the
    // float range is undefined behaviour. 1e39 becomes the largest float and -1e39 its negative.
    // Limiting a volume to 0..1 is not done here but when the record is built from the settings.
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (std::abs(value) > kLargest) {
        out = static_cast<float>(std::copysign(kLargest, value));
    } else {
        out = static_cast<float>(value);
    }
    return true;
}

bool read_value(const Json& j, std::string& out) {
    const auto* value = j.get_ptr<const Json::string_t*>();
    if (value == nullptr) return false;
    out = *value;
    return true;
}

bool read_value(const Json& j, model::Days& out) {
    // The list has a fixed length, so one entry too few or too many fails instead of being padded
    // or cut.
    if (!j.is_array() || j.size() != out.size()) return false;
    model::Days days{};
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (!read_value(j[i], days[i])) return false;
    }
    out = days;
    return true;
}

bool read_value(const Json& j, pomodoro::Configs& out) {
    if (!j.is_array() || j.size() != out.size()) return false;
    // A local copy, assigned only once each entry has converted, so a failure at the last one
    // changes nothing in `out`.
    pomodoro::Configs configs{};
    for (std::size_t i = 0; i < configs.size(); ++i) {
        if (!read_value(j[i], configs[i])) return false;
    }
    out = configs;
    return true;
}

bool read_value(const Json& j, model::Alarm& out) {
    if (!j.is_object()) return false;
    model::Alarm alarm;
    // All seven members are required. The && chain stops at the first failure, with `alarm`
    // possibly half filled, and then `out` is not assigned.
    const bool ok = read_member(j, "id", alarm.id) && read_member(j, "hour", alarm.hour) &&
                    read_member(j, "minute", alarm.minute) && read_member(j, "days", alarm.days) &&
                    read_member(j, "enabled", alarm.enabled) && read_member(j, "label", alarm.label) &&
                    read_member(j, "vibrate", alarm.vibrate);
    if (ok) out = std::move(alarm);
    return ok;
}

bool read_value(const Json& j, model::Timer& out) {
    if (!j.is_object()) return false;
    model::Timer timer;
    // The members may come in any order in the text, since each is looked up by name. A new member
    // has to be Optional here, or documents saved without it stop loading.
    const bool ok = read_member(j, "id", timer.id) && read_member(j, "label", timer.label) &&
                    read_member(j, "total_secs", timer.total_secs) &&
                    read_member(j, "remaining_secs", timer.remaining_secs) &&
                    read_member(j, "state", timer.state) && read_member(j, "created_at", timer.created_at);
    if (ok) out = std::move(timer);
    return ok;
}

bool read_value(const Json& j, pomodoro::Pomodoro& out) {
    if (!j.is_object()) return false;
    pomodoro::Pomodoro run;
    const bool ok = read_member(j, "activity", run.activity) && read_member(j, "phase", run.phase) &&
                    read_member(j, "state", run.state) && read_member(j, "remaining_secs", run.remaining_secs) &&
                    read_member(j, "completed", run.completed) &&
                    read_member(j, "scene", run.scene, Presence::Optional);
    if (ok) out = run;
    return ok;
}

bool read_value(const Json& j, pomodoro::PomodoroConfig& out) {
    if (!j.is_object()) return false;
    pomodoro::PomodoroConfig config;
    // No member is optional, so a config that lists only some durations is refused rather than
    // completed with defaults.
    const bool ok = read_member(j, "work_secs", config.work_secs) &&
                    read_member(j, "short_break_secs", config.short_break_secs) &&
                    read_member(j, "long_break_secs", config.long_break_secs) &&
                    read_member(j, "rounds_before_long", config.rounds_before_long);
    if (ok) out = config;
    return ok;
}

}  // namespace

std::string write_document(const Settings& settings) {
    constexpr int kTop = 0;
    // The top object's braces are at level 0, the brackets of its lists at 1 and the items in
    // those lists at 2. The list items are rendered before the list around them, so their level
    // has to be known in advance.
    constexpr int kInList = kTop + 2;

    std::vector<std::string> alarms;
    for (const model::Alarm& alarm : settings.alarms) alarms.push_back(alarm_text(alarm, kInList));
    std::vector<std::string> timers;
    for (const model::Timer& timer : settings.timers) timers.push_back(timer_text(timer, kInList));
    std::vector<std::string> configs;
    for (const pomodoro::PomodoroConfig& config : settings.pomodoro_configs) {
        configs.push_back(config_text(config, kInList));
    }
    std::vector<std::string> chain;
    // Order and repeats are kept as they stand in the chain.
    for (pomodoro::Activity activity : settings.pomodoro_chain) chain.push_back(name_text(activity));

    // Members appear in the text in the order given here. A name changed here but not in
    // read_document would, for an optional member, raise no error: the reader would take it as
    // absent and use the default.
    return object_text({{"active_tab", integer_text(settings.active_tab)},
                        {"alarms", array_text(alarms, kTop + 1)},
                        {"next_alarm_id", integer_text(settings.next_alarm_id)},
                        {"timers", array_text(timers, kTop + 1)},
                        {"next_timer_id", integer_text(settings.next_timer_id)},
                        {"pomodoro", pomodoro_text(settings.pomodoro, kTop + 1)},
                        {"pomodoro_configs", array_text(configs, kTop + 1)},
                        {"pomodoro_autostart", bool_text(settings.pomodoro_autostart)},
                        {"pomodoro_chain", array_text(chain, kTop + 1)},
                        {"audio_volume", volume_text(settings.audio_volume)},
                        {"audio_muted", bool_text(settings.audio_muted)}},
                       kTop);
}

// The try covers the whole function body, so a failed allocation or an exception from the JSON
// library also ends as nullopt and callers have one kind of failure to handle.
std::optional<Settings> read_document(std::string_view text) try {
    // The JSON parser would skip a byte-order mark silently; the document never has one.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    if (!valid_utf8(text)) return std::nullopt;
    const std::optional<Json> tree = parse_tree(text);
    // A valid JSON text can also be a bare number, string or array at the top, which is no
    // settings document.
    if (!tree || !tree->is_object()) return std::nullopt;
    const Json& top = *tree;

    // Starts from the defaults of Settings, which stay in place for each optional member the text
    // leaves out.
    Settings settings;
    constexpr Presence kOptional = Presence::Optional;
    // active_tab is the one required member: {} is refused, while {"active_tab":0} loads with
    // defaults for the rest.
    const bool ok = read_member(top, "active_tab", settings.active_tab) &&
                    read_member(top, "alarms", settings.alarms, kOptional) &&
                    read_member(top, "next_alarm_id", settings.next_alarm_id, kOptional) &&
                    read_member(top, "timers", settings.timers, kOptional) &&
                    read_member(top, "next_timer_id", settings.next_timer_id, kOptional) &&
                    read_member(top, "pomodoro", settings.pomodoro, kOptional) &&
                    read_member(top, "pomodoro_configs", settings.pomodoro_configs, kOptional) &&
                    read_member(top, "pomodoro_autostart", settings.pomodoro_autostart, kOptional) &&
                    read_member(top, "pomodoro_chain", settings.pomodoro_chain, kOptional) &&
                    read_member(top, "audio_volume", settings.audio_volume, kOptional) &&
                    read_member(top, "audio_muted", settings.audio_muted, kOptional);
    // Some members may already be converted at this point; they are dropped along with the local
    // value, so no partly read settings get out.
    if (!ok) return std::nullopt;
    return settings;
} catch (...) {
    return std::nullopt;
}

}  // namespace settings
