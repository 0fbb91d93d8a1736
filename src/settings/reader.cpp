// Reading the settings document.
//
// simdjson's On-Demand reader walks the text once, in order, and hands over every member name
// (unescaped) and every value. Each known member is converted with its type and range checked; an
// unknown member is still checked to be valid JSON (and free of duplicate names) and then
// dropped. Numbers are taken as their text: a number beyond the range of a double is valid JSON
// and must not reject the document when it stands in an unknown member or as the volume.
#include <array>
#include <bitset>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include <simdjson.h>

#include "settings/document.h"
#include "settings/enum_names.h"
#include "settings/hand_over.h"
#include "settings/members.h"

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

// A JSON number rounded to single (or double) precision; magnitudes beyond the range become the
// largest number of that sign rather than an infinity, which JSON could not write back.
template <std::floating_point Number>
Number number_from_text(std::string_view text) {
    struct FreeLocale {
        void operator()(locale_t locale) const { ::freelocale(locale); }
    };
    // The conversion must not depend on the process's locale (a decimal comma).
    const std::unique_ptr<std::remove_pointer_t<locale_t>, FreeLocale> c_locale(
        ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr)));
    if (!c_locale) throw std::bad_alloc();
    const std::string terminated(text);
    Number value = 0;
    if constexpr (std::is_same_v<Number, float>) {
        value = ::strtof_l(terminated.c_str(), nullptr, c_locale.get());
    } else {
        value = ::strtod_l(terminated.c_str(), nullptr, c_locale.get());
    }
    if (std::isinf(value)) return std::copysign(std::numeric_limits<Number>::max(), value);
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

bool read_value(od::value& value, std::int32_t& out) {
    std::int64_t number = 0;
    if (value.get_int64().get(number) || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    out = static_cast<std::int32_t>(number);
    return true;
}

// Any JSON number, whatever its size.
template <std::floating_point Number>
bool read_value(od::value& value, Number& out) {
    od::json_type type{};
    if (value.type().get(type) || type != od::json_type::number) return false;
    const std::string_view text = number_text(value);
    if (text.empty()) return false;
    out = number_from_text<Number>(text);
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

// Reads the members of an object: a known name (its position in `names`) goes to `read_member`,
// an unknown one is checked and skipped. A name given twice, a failed member or a missing required
// member rejects the object.
template <std::size_t N, typename ReadMember>
bool read_object(od::object& object, const std::array<std::string_view, N>& names, std::bitset<N> required,
                 int depth, ReadMember&& read_member) {
    if (depth > kMaxDepth) return false;
    std::bitset<N> seen;
    std::unordered_set<std::string_view> unknown;  // views into the reader's own string buffer
    for (auto member : object) {
        od::field field;
        std::string_view name;
        if (std::move(member).get(field) || field.unescaped_key().get(name)) return false;
        std::size_t known = 0;
        while (known < N && names[known] != name) ++known;
        if (known < N) {
            if (seen[known]) return false;
            seen[known] = true;
            if (!read_member(known, field.value())) return false;
        } else if (!unknown.insert(name).second || !check_value(field.value(), depth + 1)) {
            return false;
        }
    }
    return (required & ~seen).none();
}

// Any JSON value in an unknown member: valid, and without duplicate names in its objects.
bool check_value(od::value& value, int depth) {
    od::json_type type{};
    if (value.type().get(type)) return false;
    switch (type) {
        case od::json_type::object: {
            od::object object;
            return !value.get_object().get(object) &&
                   read_object(object, std::array<std::string_view, 0>{}, std::bitset<0>{}, depth,
                               [](std::size_t, od::value&) { return false; });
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

// Values by the depth at which they stand: lists and records check it, other values ignore it.

template <typename T>
bool read_value(od::value& value, T& out, int /*depth*/) {
    return read_value(value, out);
}

template <members::Record Record>
bool read_value(od::value& value, Record& out, int depth);

template <typename T, std::size_t N>
bool read_value(od::value& value, std::array<T, N>& out, int depth) {
    std::array<T, N> items{};
    std::size_t count = 0;
    const bool ok = for_each_element(value, depth, [&](od::value& item) {
        return count < N && read_value(item, items[count++], depth + 1);
    });
    if (!ok || count != N) return false;
    out = items;
    return true;
}

// A value that may be missing: null, or the value.
template <typename T>
bool read_value(od::value& value, std::optional<T>& out, int depth) {
    bool null = false;
    if (!value.is_null().get(null) && null) {
        out.reset();
        return true;
    }
    T item{};
    if (!read_value(value, item, depth)) return false;
    out = std::move(item);
    return true;
}

template <typename T>
bool read_value(od::value& value, std::vector<T>& out, int depth) {
    std::vector<T> items;
    const bool ok = for_each_element(value, depth, [&](od::value& item) {
        return read_value(item, items.emplace_back(), depth + 1);
    });
    if (ok) out = std::move(items);
    return ok;
}

// What a record read may hold is brought into range here: an alarm's lengths of minutes.
template <typename Record>
void settle(Record&) {}

void settle(model::Alarm& alarm) {
    alarm.snooze_minutes = model::clamp_alarm_minutes(alarm.snooze_minutes);
    alarm.ring_minutes = model::clamp_alarm_minutes(alarm.ring_minutes);
}

// An object of the document, by its table of members; missing members that are not required keep
// the record's defaults.
template <typename Record>
bool read_record(od::object& object, Record& out, int depth) {
    constexpr auto table = members::of(std::type_identity<Record>{});
    Record record{};
    const bool ok = read_object(object, table.names, table.required, depth, [&](std::size_t member, od::value& v) {
        return members::visit_field(table, member, [&](auto field) { return read_value(v, record.*field, depth + 1); });
    });
    if (!ok) return false;
    settle(record);
    out = std::move(record);
    return true;
}

template <members::Record Record>
bool read_value(od::value& value, Record& out, int depth) {
    od::object object;
    return !value.get_object().get(object) && read_record(object, out, depth);
}

}  // namespace

static_assert(kReadSlack >= simdjson::SIMDJSON_PADDING);

std::optional<Settings> read_document(std::string_view text) {
    std::string copy;
    copy.reserve(text.size() + kReadSlack);
    copy = text;
    return read_document(std::move(copy));
}

namespace {

// A whole text that holds one object of the document's kind, and nothing else.
template <typename Record>
std::optional<Record> read_whole(std::string&& text) try {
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
    Record record;
    constexpr int kTop = 1;
    if (!read_record(top, record, kTop)) return std::nullopt;
    // Nothing but white space may follow the object.
    const char* rest = nullptr;
    if (document.current_location().get(rest) != simdjson::OUT_OF_BOUNDS) return std::nullopt;
    return record;
} catch (...) {
    return std::nullopt;
}

}  // namespace

std::optional<Settings> read_document(std::string&& text) { return read_whole<Settings>(std::move(text)); }

std::optional<HandOver> read_hand_over(std::string&& text) {
    if (text.size() > kMaxHandOver) return std::nullopt;
    text.reserve(text.size() + kReadSlack);
    return read_whole<HandOver>(std::move(text));
}

}  // namespace settings
