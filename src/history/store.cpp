#include "history/store.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "history/calendar.h"
#include "history/schema.h"

namespace history {

namespace {

namespace fs = std::filesystem;

constexpr const char* kInsert =
    "INSERT INTO phases (activity, phase, started, ended, local_date, planned_secs, ran_secs, outcome) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
// read_row takes the columns by position, so both have to change together. The id settles the
// order of rows that started in the same second.
constexpr const char* kAllRows =
    "SELECT activity, phase, started, ended, local_date, planned_secs, ran_secs, outcome FROM phases "
    "ORDER BY started, id";

// The journals SQLite keeps beside a database file.
constexpr const char* kJournals[] = {"-wal", "-journal"};
// Kept apart from the journals because it holds no rows: SQLite rebuilds it from the WAL, so it is
// deleted, not moved.
constexpr const char* kSharedMemory = "-shm";

fs::path folder_of(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

fs::path with_suffix(const fs::path& file, const char* suffix) { return fs::path(file.native() + suffix); }

// lstat does not follow links, so a dangling link still counts as a taken name.
bool present(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool regular_file(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool writable_folder(const fs::path& folder) { return ::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0; }

// Renames without ever replacing a file that is there; errno EEXIST when `to` is taken.
bool move_no_replace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL means the file system lacks the flag, ENOSYS that the kernel lacks the call. Other
    // errors are real refusals, and errno is left for set_aside to read.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the exclusive rename: a new link is exclusive too.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

// "history.corrupt.sqlite" for n = 0, "history.corrupt.<n>.sqlite" after that.
fs::path aside_name(const fs::path& file, int n) {
    const std::string stem = file.stem().native();
    const std::string ext = file.extension().native();
    const std::string name = n == 0 ? fmt::format("{}.corrupt{}", stem, ext) : fmt::format("{}.corrupt.{}{}", stem, n, ext);
    return folder_of(file) / name;
}

// The journal names have to be free as well: a stray "-wal" beside the new name would be taken for
// part of the moved database.
bool name_free(const fs::path& candidate) {
    if (present(candidate)) return false;
    for (const char* journal : kJournals) {
        if (present(with_suffix(candidate, journal))) return false;
    }
    return true;
}

// A database of another program: tables (or anything) in a file never given our version, or a
// version without our table. It is not ours to add to.
void check_ours(sqlite::Connection& db, std::int64_t version) {
    const bool ours = version == 0 ? db.integer("SELECT COUNT(*) FROM sqlite_schema") == 0
                                   : db.integer("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name = 'phases'") == 1;
    if (!ours) throw sqlite::Error(SQLITE_NOTADB, "the file is a database of another program");
}

sqlite::Connection open_connection(const fs::path& file, std::chrono::milliseconds busy_wait) {
    sqlite::Connection db(file.native(), sqlite::Connection::Mode::ReadWriteCreate);
    db.exec("PRAGMA busy_timeout = " + std::to_string(busy_wait.count()));
    if (db.read_only()) throw sqlite::Error(SQLITE_READONLY, "the file cannot be written");
    // The first statement that reads the file: one that is not a database fails here. A file of a
    // later version is left exactly as it is.
    const std::int64_t version = db.integer("PRAGMA user_version");
    if (version > kSchemaVersion) throw NewerSchema(version);
    check_ours(db, version);
    if (db.text("PRAGMA journal_mode = WAL") != "wal") {
        throw sqlite::Error(SQLITE_READONLY, "the file cannot be switched to WAL");
    }
    db.exec("PRAGMA synchronous = NORMAL");
    migrate(db);
    // A database whose pages are damaged reads as one until the damage is reached.
    if (db.text("PRAGMA quick_check(1)") != "ok") throw sqlite::Error(SQLITE_CORRUPT, "the file is damaged");
    return db;
}

enum class Verdict : unsigned char { SetAside, Off };

Verdict judge(const sqlite::Error& error, const fs::path& file) {
    switch (error.code()) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        // Comes up, for example, when a file of version 0 already has a phases table, so that the
        // first migration step fails, or when kInsert names a column the table lacks.
        case SQLITE_ERROR:  // a database, but not a history: its tables are not ours
            return Verdict::SetAside;
        // This code also covers a missing file or a path that is a folder; moving something aside
        // would not help there.
        case SQLITE_CANTOPEN:
            // A file that cannot be opened is moved aside, as long as its folder lets us.
            return regular_file(file) && writable_folder(folder_of(file)) ? Verdict::SetAside : Verdict::Off;
        default: return Verdict::Off;
    }
}

std::string off_note(const fs::path& file, const std::string& why) {
    return fmt::format("vesperly: history is off for this run: {}", why.empty() ? file.string() : why);
}

}  // namespace

std::string failure_cause(const sqlite::Error& error, const fs::path& file) {
    const fs::path folder = folder_of(file);
    if (!writable_folder(folder)) return fmt::format("{} cannot be written", folder.string());
    if (error.code() == SQLITE_READONLY) return fmt::format("{} cannot be written", file.string());
    if (error.code() == SQLITE_BUSY || error.code() == SQLITE_LOCKED) {
        return fmt::format("{} is in use by another program", file.string());
    }
    return fmt::format("{}: {}", file.string(), error.what());
}

namespace {

Opened off(const fs::path& file, const sqlite::Error& error) {
    const std::string cause = failure_cause(error, file);
    if (passing(error)) {
        return {std::nullopt,
                fmt::format("vesperly: the history cannot be opened for now: {}; finished phases are kept until it can",
                            cause),
                true, cause};
    }
    return {std::nullopt, off_note(file, cause), false, cause};
}

Opened open_fresh(const fs::path& file, std::string note, std::chrono::milliseconds busy_wait) {
    try {
        return {Store(open_connection(file, busy_wait)), std::move(note), false, {}};
    } catch (const sqlite::Error& error) {
        return off(file, error);
    }
}

bool within(std::int64_t value, std::int64_t low, std::int64_t high) { return value >= low && value <= high; }

// The last second of the year 9999: times the export can write.
constexpr std::int64_t kLastSecond = 253402300799;

// One row as the program wrote it, or nullopt for values no phase has.
std::optional<PhaseRow> read_row(const sqlite::Statement& s) {
    const std::int64_t activity = s.integer(0);
    const std::int64_t phase = s.integer(1);
    const std::string_view date = s.text(4);
    const std::optional<Day> day = parse_date(date);
    constexpr std::int64_t kMaxSecs = std::numeric_limits<std::uint32_t>::max();
    if (!within(activity, 0, pomodoro::kActivityCount - 1) || !within(phase, 0, 2) || !within(s.integer(2), 0, kLastSecond) ||
        !within(s.integer(3), 0, kLastSecond) || !day || date_text(*day) != date || !within(s.integer(5), 0, kMaxSecs) ||
        !within(s.integer(6), 0, kMaxSecs) || !within(s.integer(7), 0, 1)) {
        return std::nullopt;
    }
    PhaseRow row;
    row.activity = static_cast<pomodoro::Activity>(activity);
    row.phase = static_cast<pomodoro::Phase>(phase);
    row.started = s.integer(2);
    row.ended = s.integer(3);
    row.local_date = std::string(date);
    row.planned_secs = static_cast<std::uint32_t>(s.integer(5));
    row.ran_secs = static_cast<std::uint32_t>(s.integer(6));
    row.outcome = s.integer(7) == 0 ? Outcome::RanOut : Outcome::Skipped;
    return row;
}

}  // namespace

// The insert is prepared on the member, as the parameter is empty after the move; db_ therefore
// has to be initialised first. The statement holds the raw handle, which stays the same when the
// Store is moved.
Store::Store(sqlite::Connection db) : db_(std::move(db)), insert_(db_, kInsert) {}

void Store::append(const PhaseRow& row) {
    // Taken at once: a file another program holds fails here, before anything is written. Within
    // a caller's transaction the row is one more of it.
    std::optional<sqlite::Transaction> transaction;
    if (!db_.in_transaction()) transaction.emplace(db_);
    insert_.reset();
    insert_.bind(1, static_cast<std::int64_t>(row.activity))
        .bind(2, static_cast<std::int64_t>(row.phase))
        .bind(3, row.started)
        .bind(4, row.ended)
        .bind(5, std::string_view(row.local_date))
        .bind(6, static_cast<std::int64_t>(row.planned_secs))
        .bind(7, static_cast<std::int64_t>(row.ran_secs))
        .bind(8, static_cast<std::int64_t>(row.outcome));
    insert_.step();
    insert_.reset();
    if (transaction) transaction->commit();
}

void Store::each_row(const std::function<void(const PhaseRow&)>& visit) {
    sqlite::ReadTransaction snapshot(db_);
    sqlite::Statement rows(db_, kAllRows);
    while (rows.step()) {
        if (const std::optional<PhaseRow> row = read_row(rows)) visit(*row);
    }
}

std::optional<fs::path> set_aside(const fs::path& file) {
    for (int n = 0; n < 1000; ++n) {
        const fs::path aside = aside_name(file, n);
        if (!name_free(aside)) continue;
        if (!move_no_replace(file, aside)) {
            // Someone took the name after name_free looked; the next number is tried.
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        // The journals belong to the old file: beside a new one they would be read into it.
        for (const char* journal : kJournals) {
            const fs::path from = with_suffix(file, journal);
            // A journal that cannot follow its database is deleted rather than left for the new
            // file to pick up.
            if (present(from) && !move_no_replace(from, with_suffix(aside, journal))) ::unlink(from.c_str());
        }
        ::unlink(with_suffix(file, kSharedMemory).c_str());
        return aside;
    }
    return std::nullopt;
}

bool passing(const sqlite::Error& error) {
    switch (error.code()) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_NOMEM:
        case SQLITE_PROTOCOL: return true;
        default: return false;
    }
}

Opened open_store(const fs::path& file, std::chrono::milliseconds busy_wait) {
    try {
        return {Store(open_connection(file, busy_wait)), {}, false, {}};
    } catch (const NewerSchema&) {
        const std::string cause = fmt::format("{} was written by a newer version of Vesperly", file.string());
        return {std::nullopt, off_note(file, cause), false, cause};
    } catch (const sqlite::Error& error) {
        if (judge(error, file) == Verdict::Off) return off(file, error);
        const std::optional<fs::path> aside = set_aside(file);
        if (!aside) {
            return {std::nullopt, off_note(file, fmt::format("{} is not a history and cannot be moved aside: {}",
                                                             file.string(), std::strerror(errno))),
                    false, "it cannot be moved aside"};
        }
        return open_fresh(file,
                          fmt::format("vesperly: {} could not be read as a history; it was moved to {} "
                                      "and a new history is started",
                                      file.string(), aside->string()),
                          busy_wait);
    }
}

}  // namespace history
