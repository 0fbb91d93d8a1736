// Writing the settings document.
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "settings/document.h"
#include "settings/enum_names.h"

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

// The shortest decimal that reads back as the same float, in plain notation (no exponent) and
// always with a fractional part. JSON has no infinities or NaN: those are written as the nearest
// finite value (NaN as 0.0) so that the document can always be read back.
std::string volume_text(float value) {
    if (std::isnan(value)) value = 0.0f;
    if (std::isinf(value)) value = std::copysign(std::numeric_limits<float>::max(), value);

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


void write(Pretty& out, const model::Alarm& alarm) {
    out.open_object();
    out.key("id");
    out.integer(alarm.id);
    out.key("hour");
    out.integer(alarm.hour);
    out.key("minute");
    out.integer(alarm.minute);
    out.key("days");
    out.open_array();
    for (bool day : alarm.days) {
        out.element();
        out.boolean(day);
    }
    out.close_array();
    out.key("enabled");
    out.boolean(alarm.enabled);
    out.key("label");
    out.string(alarm.label);
    out.key("vibrate");
    out.boolean(alarm.vibrate);
    out.close_object();
}

void write(Pretty& out, const model::Timer& timer) {
    out.open_object();
    out.key("id");
    out.integer(timer.id);
    out.key("label");
    out.string(timer.label);
    out.key("total_secs");
    out.integer(timer.total_secs);
    out.key("remaining_secs");
    out.integer(timer.remaining_secs);
    out.key("state");
    out.name(enum_name(timer.state));
    out.key("created_at");
    out.integer(timer.created_at);
    out.close_object();
}

void write(Pretty& out, const pomodoro::Pomodoro& run) {
    out.open_object();
    out.key("activity");
    out.name(enum_name(run.activity));
    out.key("phase");
    out.name(enum_name(run.phase));
    out.key("state");
    out.name(enum_name(run.state));
    out.key("remaining_secs");
    out.integer(run.remaining_secs);
    out.key("completed");
    out.integer(run.completed);
    out.key("scene");
    out.name(enum_name(run.scene));
    out.close_object();
}

void write(Pretty& out, const pomodoro::PomodoroConfig& config) {
    out.open_object();
    out.key("work_secs");
    out.integer(config.work_secs);
    out.key("short_break_secs");
    out.integer(config.short_break_secs);
    out.key("long_break_secs");
    out.integer(config.long_break_secs);
    out.key("rounds_before_long");
    out.integer(config.rounds_before_long);
    out.close_object();
}

void write(Pretty& out, pomodoro::Activity activity) { out.name(enum_name(activity)); }

template <typename List>
void write_list(Pretty& out, const List& items) {
    out.open_array();
    for (const auto& item : items) {
        out.element();
        write(out, item);
    }
    out.close_array();
}

}  // namespace

std::string write_document(const Settings& settings) {
    std::string text;
    // About 170 bytes per timer or alarm, and 2 kB for the rest.
    text.reserve(2048 + 170 * (settings.timers.size() + settings.alarms.size()));
    Pretty out(text);
    out.open_object();
    out.key("active_tab");
    out.integer(settings.active_tab);
    out.key("alarms");
    write_list(out, settings.alarms);
    out.key("next_alarm_id");
    out.integer(settings.next_alarm_id);
    out.key("timers");
    write_list(out, settings.timers);
    out.key("next_timer_id");
    out.integer(settings.next_timer_id);
    out.key("pomodoro");
    write(out, settings.pomodoro);
    out.key("pomodoro_configs");
    write_list(out, settings.pomodoro_configs);
    out.key("pomodoro_autostart");
    out.boolean(settings.pomodoro_autostart);
    out.key("pomodoro_chain");
    write_list(out, settings.pomodoro_chain);
    out.key("audio_volume");
    out.raw(volume_text(settings.audio_volume));
    out.key("audio_muted");
    out.boolean(settings.audio_muted);
    out.close_object();
    return text;
}

}  // namespace settings
