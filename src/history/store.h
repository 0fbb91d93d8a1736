#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "history/phase_row.h"
#include "history/sqlite.h"

namespace history {

// The history file, open for reading and writing, at the current schema version, in WAL mode.
class Store {
public:
    explicit Store(sqlite::Connection db);

    // Appends one row in its own transaction. Throws sqlite::Error.
    void append(const PhaseRow& row);
    // Every row, oldest first, in one consistent read. Throws sqlite::Error.
    void each_row(const std::function<void(const PhaseRow&)>& visit);

    sqlite::Connection& connection() { return db_; }

private:
    sqlite::Connection db_;
    sqlite::Statement insert_;
};

// What opening the history found.
struct Opened {
    std::optional<Store> store;  // none: history is off for this run
    // What the user should hear of, one line for standard error: a file moved aside, or why
    // history is off. Empty when the file opened as it is.
    std::string note;
};

// Opens the history at `file`, creating it (and bringing an older one up to date) as needed. A
// file that is not a history database (or cannot be opened while its folder can be written) is
// moved aside to "history.corrupt.sqlite" ("history.corrupt.1.sqlite", ... : an earlier one is
// never overwritten) and a new history is started. A folder that cannot be written, a file that
// cannot be written, or one written by a newer version of the program turns history off for the
// run; such a file is left as it is.
Opened open_store(const std::filesystem::path& file);

// Moves an unusable history file and its journal to the first free "history.corrupt.sqlite",
// "history.corrupt.1.sqlite", ... beside it; returns where the file went, nullopt when it could
// not be moved.
std::optional<std::filesystem::path> set_aside(const std::filesystem::path& file);

}  // namespace history
