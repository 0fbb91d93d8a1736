/*
 * Turns history rows into CSV text appended to a string the caller owns. A row becomes a list of
 * fields, the record puts commas between them, and each field is quoted or marked on its own, so
 * the header and the rows follow the same rules.
 */
#include "history/csv.h"

#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "clocks/wall_time.h"
#include "history/calendar.h"

namespace history {

namespace {

// A field a spreadsheet would take for a formula (or run as one, after a tab or a carriage
// return): it is written with an apostrophe before it, which they show as text.
bool reads_as_formula(std::string_view field) {
    // The empty test comes first because front() needs a character.
    return !field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
}

bool needs_quotes(std::string_view field) {
    if (field.find_first_of(",\"\r\n") != std::string_view::npos) return true;
    return !field.empty() && (field.front() == ' ' || field.back() == ' ');
}

}  // namespace

void append_csv_field(std::string& out, std::string_view field) {
    const bool formula = reads_as_formula(field);
    if (!needs_quotes(field)) {
        if (formula) out.push_back('\'');
        out.append(field);
        return;
    }
    out.push_back('"');
    // The apostrophe goes inside the quotes, as part of the field's value: =A1,B1 is written as
    // "'=A1,B1".
    if (formula) out.push_back('\'');
    for (const char c : field) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

void append_csv_record(std::string& out, std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first) out.push_back(',');
        first = false;
        append_csv_field(out, field);
    }
    out.append("\r\n");
}

void append_csv_header(std::string& out) {
    append_csv_record(out, {"activity", "phase", "date", "started", "ended", "planned_seconds", "ran_seconds",
                            "outcome"});
}

std::string local_timestamp(std::int64_t unix_secs) {
    const clocks::WallTime t = clocks::local_wall_time(unix_secs);
    const std::int64_t offset = t.local_secs - t.unix_secs;
    // % keeps the sign of a negative time, so a day is added and the remainder taken again: one
    // second before 1970 is -1, which becomes 86399, or 23:59:59.
    const std::int64_t of_day = ((t.local_secs % clocks::kSecsPerDay) + clocks::kSecsPerDay) % clocks::kSecsPerDay;
    // The sign is written apart from the digits, so these are taken from the absolute value:
    // -12600 seconds gives 210 minutes, written -03:30.
    const std::int64_t offset_minutes = std::abs(offset) / 60;
    return fmt::format("{}T{:02}:{:02}:{:02}{}{:02}:{:02}", date_text(clocks::local_day(t.local_secs)), of_day / 3600,
                       of_day / 60 % 60, of_day % 60, offset < 0 ? '-' : '+', offset_minutes / 60,
                       offset_minutes % 60);
}

void append_csv_row(std::string& out, const PhaseRow& row) {
    // The fields are views, some of them into temporary strings, which live until this call has
    // returned.
    append_csv_record(out, {pomodoro::english_name(row.activity), pomodoro::english_name(row.phase), row.local_date,
                            local_timestamp(row.started), local_timestamp(row.ended),
                            std::to_string(row.planned_secs), std::to_string(row.ran_secs),
                            outcome_name(row.outcome)});
}

}  // namespace history
