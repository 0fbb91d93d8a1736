#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "history/phase_row.h"
#include "history/sqlite.h"

namespace history {

// The history file, open for reading and writing, at the current schema version, in WAL mode.
class Store {
public:
    explicit Store(sqlite::Connection db);

    // Appends one row in its own transaction (or the caller's, when one is open). Throws
    // sqlite::Error.
    void append(const PhaseRow& row);
    // Every row, oldest first, in one consistent read. A row whose values are not those of a
    // phase (an activity, phase or outcome out of range, a date that is not YYYY-MM-DD, negative
    // seconds: written by something else) is left out. Throws sqlite::Error.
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
    // Without a store: whether the cause may pass (another program holds the file, the disk is
    // full), so that opening is worth trying again later.
    bool try_later = false;
    // Without a store: why, in the user's words (as failure_cause says it).
    std::string cause;
};

// How long SQLite waits for another program to let go of the file before a call fails as busy.
inline constexpr std::chrono::milliseconds kBusyWait{5000};

// Opens the history at `file`, creating it (and bringing an older one up to date) as needed. A
// file that is not a history database (or cannot be opened while its folder can be written) is
// moved aside to "history.corrupt.sqlite" ("history.corrupt.1.sqlite", ... : an earlier one is
// never overwritten) and a new history is started; so is a database of another program (tables of
// its own). A folder that cannot be written, a file that cannot be written, or one written by a
// newer version of the program turns history off for the run; such a file is left as it is.
Opened open_store(const std::filesystem::path& file, std::chrono::milliseconds busy_wait = kBusyWait);

// Why the history's file failed, in the user's words: "<file> is in use by another program",
// "<folder> cannot be written", "<file>: disk I/O error (No space left on device)".
std::string failure_cause(const sqlite::Error& error, const std::filesystem::path& file);

// Whether a failure of the history's file may pass by itself: another program holds it, the disk
// is full, the system is short of something.
bool passing(const sqlite::Error& error);

// Moves an unusable history file and its journal to the first free "history.corrupt.sqlite",
// "history.corrupt.1.sqlite", ... beside it; returns where the file went, nullopt when it could
// not be moved.
std::optional<std::filesystem::path> set_aside(const std::filesystem::path& file);

}  // namespace history
