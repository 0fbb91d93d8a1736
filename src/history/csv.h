#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "history/phase_row.h"

namespace history {

// Appends one field as RFC 4180 writes it: as it is, or between double quotes (a quote inside
// doubled) when it holds a comma, a double quote, a line break or leading or trailing spaces. A
// field that starts with "=", "+", "-", "@", a tab or a carriage return gets an apostrophe before
// it, so that a spreadsheet opening the file shows it as text instead of running it as a formula.
void append_csv_field(std::string& out, std::string_view field);

// Appends one record: the fields separated by commas, ended by CR LF.
void append_csv_record(std::string& out, std::initializer_list<std::string_view> fields);

// The header line of an exported history.
void append_csv_header(std::string& out);

// One phase: activity, phase, date, started, ended (local ISO 8601 times with their UTC offset,
// in the process's time zone), planned and ran seconds, outcome.
void append_csv_row(std::string& out, const PhaseRow& row);

// "2025-01-06T09:30:00+01:00": a Unix time on the local clock of the process's time zone.
std::string local_timestamp(std::int64_t unix_secs);

}  // namespace history
