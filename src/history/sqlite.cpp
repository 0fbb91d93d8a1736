/*
 * Puts owning C++ objects around SQLite's C handles and turns failed result codes into exceptions.
 * A Connection opens the database, a Statement is prepared on it, bound, stepped and read column
 * by column, and the two transaction types bracket such work by their lifetime. Failures seen by
 * check or step go through fail, which throws an Error with the primary code; the destructors
 * ignore theirs, as they must not throw.
 */
#include "history/sqlite.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace history::sqlite {

namespace {

// SQLite's message, with what the system said where SQLite's own words hide it ("disk I/O
// error" for a full disk, say).
std::string message_of(sqlite3* db, int code) {
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE, 778 (0x30A), gives
    // 10, SQLITE_IOERR.
    const int primary = code & 0xFF;
    int system = db != nullptr ? sqlite3_system_errno(db) : 0;
    // SQLite says "full" for the disk's ENOSPC without keeping the number.
    if (primary == SQLITE_FULL && system == 0) system = ENOSPC;
    if (system != 0 && (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN)) {
        message += " (";
        message += std::strerror(system);
        message += ")";
    }
    return message;
}

[[noreturn]] void fail(sqlite3* db, int code) {
    const int primary = code & 0xFF;
    throw Error(primary, message_of(db, code));
}

void check(sqlite3* db, int code) {
    if (code != SQLITE_OK) fail(db, code);
}

int flags_of(Connection::Mode mode) {
    switch (mode) {
        case Connection::Mode::ReadWriteCreate: return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        case Connection::Mode::ReadWrite: return SQLITE_OPEN_READWRITE;
        case Connection::Mode::ReadOnly: return SQLITE_OPEN_READONLY;
    }
    return SQLITE_OPEN_READONLY;
}

}  // namespace

void Connection::Close::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

Connection::Connection(const std::string& path, Mode mode) {
    sqlite3* db = nullptr;
    // No other thread uses a connection while one does: each connection belongs to one thread.
    const int code = sqlite3_open_v2(path.c_str(), &db, flags_of(mode) | SQLITE_OPEN_NOMUTEX, nullptr);
    db_.reset(db);  // even a failed open hands back a handle to close
    // Checked only once db_ owns the handle: if this throws, ~Connection does not run but db_ is
    // still destroyed, and the message is read from the open handle.
    check(db, code);
    sqlite3_extended_result_codes(db, 1);
}

Connection::~Connection() = default;

void Connection::exec(std::string_view sql) {
    // sqlite3_exec needs a terminating null, which a string_view does not promise.
    const std::string text(sql);
    check(db_.get(), sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, nullptr));
}

std::int64_t Connection::integer(std::string_view sql) {
    Statement s(*this, sql);
    return s.step() ? s.integer(0) : 0;
}

std::string Connection::text(std::string_view sql) {
    Statement s(*this, sql);
    return s.step() ? std::string(s.text(0)) : std::string();
}

bool Connection::in_transaction() const { return sqlite3_get_autocommit(db_.get()) == 0; }

bool Connection::read_only() const { return sqlite3_db_readonly(db_.get(), "main") == 1; }

void Statement::Finalize::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

// Keeps the raw handle, not the Connection, so a statement still works after its Connection object
// is moved.
Statement::Statement(const Connection& db, std::string_view sql) : db_(db.get()) {
    sqlite3_stmt* statement = nullptr;
    check(db_, sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr));
    statement_.reset(statement);
}

Statement& Statement::bind(int index, std::int64_t value) {
    check(db_, sqlite3_bind_int64(statement_.get(), index, value));
    return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go away before
    // step().
    check(db_, sqlite3_bind_text(statement_.get(), index, value.data(), static_cast<int>(value.size()),
                                 SQLITE_TRANSIENT));
    return *this;
}

bool Statement::step() {
    const int code = sqlite3_step(statement_.get());
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    fail(db_, code);
}

// Clearing sets the parameters to NULL, which sqlite3_reset alone would not do.
void Statement::reset() {
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(statement_.get(), column); }

std::string_view Statement::text(int column) const {
    // The bytes belong to SQLite and last only until the next step or reset, so callers copy what
    // they keep. A NULL column reads as empty text.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
    if (bytes == nullptr) return {};
    return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column))};
}

Transaction::Transaction(Connection& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (open_) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    // If COMMIT throws, open_ stays true and the destructor rolls back.
    db_.exec("COMMIT");
    open_ = false;
}

// DEFERRED takes no lock yet; the consistent view begins with the first read.
ReadTransaction::ReadTransaction(Connection& db) : db_(db) { db_.exec("BEGIN DEFERRED"); }

ReadTransaction::~ReadTransaction() { sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr); }

}  // namespace history::sqlite
