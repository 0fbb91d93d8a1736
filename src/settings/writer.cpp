// Writing the settings document.
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "settings/document.h"
#include "settings/enum_names.h"
#include "settings/hand_over.h"
#include "settings/members.h"

namespace settings {

namespace {

// Appends the text of one document. The layout is fixed: two spaces per nesting level, one member
// or element per line, empty arrays as [] and no line feed after the last brace.
class Pretty {
public:
    explicit Pretty(std::string& out) : out_(out) {}

    void open_object() { open('{'); }
    void close_object() { close('}'); }
    void open_array() { open('['); }
    void close_array() { close(']'); }

    // Starts a member of the open object; its value follows.
    void key(std::string_view name) {
        next_line();
        out_ += '"';
        out_ += name;  // member names are plain ASCII: nothing to escape
        out_ += "\": ";
    }
    // Starts an element of the open array; its value follows.
    void element() { next_line(); }

    void raw(std::string_view text) { out_ += text; }
    template <std::integral T>
    void integer(T value) {
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        out_.append(buffer, end);
    }
    void boolean(bool value) { out_ += value ? "true" : "false"; }
    void name(std::string_view enum_name) {
        out_ += '"';
        out_ += enum_name;  // enumeration names are plain ASCII
        out_ += '"';
    }
    // A JSON string literal. Text that is not valid UTF-8 has its bad bytes replaced by U+FFFD so
    // that the document stays readable.
    void string(std::string_view text) {
        out_ += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }

private:
    void open(char bracket) {
        out_ += bracket;
        counts_.push_back(0);
    }
    void close(char bracket) {
        const bool empty = counts_.back() == 0;
        counts_.pop_back();
        if (!empty) {
            out_ += '\n';
            out_.append(counts_.size() * 2, ' ');
        }
        out_ += bracket;
    }
    void next_line() {
        if (counts_.back()++ > 0) out_ += ',';
        out_ += '\n';
        out_.append(counts_.size() * 2, ' ');
    }

    std::string& out_;
    std::vector<std::size_t> counts_;  // members or elements so far, per open bracket
};

// The shortest decimal that reads back as the same number, in plain notation (no exponent) and
// always with a fractional part. JSON has no infinities or NaN: those are written as the nearest
// finite value (NaN as 0.0) so that the document can always be read back.
template <std::floating_point Number>
std::string decimal_text(Number value) {
    if (std::isnan(value)) value = 0;
    if (std::isinf(value)) value = std::copysign(std::numeric_limits<Number>::max(), value);

    // The shortest round-trip digits come as d.ddde±x; they are then placed around the point.
    char buffer[64];
    const auto printed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(printed.ptr - buffer));
    const std::size_t e = scientific.find('e');
    int exponent = 0;
    std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+'), scientific.data() + scientific.size(),
                    exponent);

    std::string out;
    std::string digits;
    for (char c : scientific.substr(0, e)) {
        if (c == '-') out += c;
        if (c >= '0' && c <= '9') digits += c;
    }
    const int before_point = exponent + 1;
    if (before_point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-before_point), '0');
        out += digits;
    } else if (static_cast<std::size_t>(before_point) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(before_point) - digits.size(), '0');
        out += ".0";
    } else {
        out += digits.substr(0, static_cast<std::size_t>(before_point));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(before_point));
    }
    return out;
}

// Values, by their C++ type.

void put(Pretty& out, bool value) { out.boolean(value); }

template <std::integral T>
    requires(!std::same_as<T, bool>)
void put(Pretty& out, T value) {
    out.integer(value);
}

void put(Pretty& out, float volume) { out.raw(decimal_text(volume)); }

void put(Pretty& out, double seconds) { out.raw(decimal_text(seconds)); }

void put(Pretty& out, const std::string& text) { out.string(text); }

template <typename Enum>
    requires std::is_enum_v<Enum>
void put(Pretty& out, Enum value) {
    out.name(enum_name(value));
}

template <members::Record Record>
void put(Pretty& out, const Record& record);

// A value that may be missing: null when it is.
template <typename T>
void put(Pretty& out, const std::optional<T>& value) {
    if (value) {
        put(out, *value);
    } else {
        out.raw("null");
    }
}

// Lists and fixed-size arrays alike, one element per line.
template <std::ranges::range List>
void put(Pretty& out, const List& items) {
    out.open_array();
    for (const auto& item : items) {
        out.element();
        put(out, item);
    }
    out.close_array();
}

// An object of the document: every member, in the order of its table.
template <members::Record Record>
void put(Pretty& out, const Record& record) {
    out.open_object();
    members::for_each_field(members::of(std::type_identity<Record>{}), [&](std::string_view name, auto field) {
        out.key(name);
        put(out, record.*field);
    });
    out.close_object();
}

}  // namespace

std::string write_document(const Settings& settings) {
    std::string text;
    // About 170 bytes per timer or alarm, and 2 kB for the rest.
    text.reserve(2048 + 170 * (settings.timers.size() + settings.alarms.size()));
    Pretty out(text);
    put(out, settings);
    return text;
}

std::string write_hand_over(const HandOver& handed) {
    std::string text;
    text.reserve(4096 + 170 * (handed.settings.timers.size() + handed.settings.alarms.size()));
    Pretty out(text);
    put(out, handed);
    return text;
}

}  // namespace settings
