#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace history::sqlite {

// A failed SQLite call: its primary result code (SQLITE_CORRUPT, SQLITE_FULL, ...) and message.
class Error : public std::runtime_error {
public:
    Error(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// One open database connection, closed on destruction.
class Connection {
public:
    enum class Mode : unsigned char { ReadWriteCreate, ReadWrite, ReadOnly };

    // Throws Error when the file cannot be opened in that mode.
    Connection(const std::string& path, Mode mode);
    ~Connection();
    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&&) noexcept = default;

    // Runs statements that return no rows.
    void exec(std::string_view sql);
    // The first column of the first row of a query that yields one integer.
    std::int64_t integer(std::string_view sql);
    // The first column of the first row of a query that yields one text.
    std::string text(std::string_view sql);
    // True when the database was opened read-only (the file or its folder cannot be written).
    bool read_only() const;
    // True inside a transaction begun on this connection.
    bool in_transaction() const;
    sqlite3* get() const { return db_.get(); }

private:
    struct Close {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Close> db_;
};

// A prepared statement, finalised on destruction.
class Statement {
public:
    Statement(const Connection& db, std::string_view sql);
    Statement(Statement&&) noexcept = default;
    Statement& operator=(Statement&&) noexcept = default;

    // Parameters count from 1.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view value);
    // Runs to the next row: true when there is one, false when done.
    bool step();
    // Ready to run again with new parameters.
    void reset();

    // Columns count from 0; valid after step() returned true.
    std::int64_t integer(int column) const;
    std::string_view text(int column) const;

private:
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    std::unique_ptr<sqlite3_stmt, Finalize> statement_;
    sqlite3* db_ = nullptr;
};

// A write transaction, taken at once; rolled back on destruction unless committed.
class Transaction {
public:
    explicit Transaction(Connection& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& db_;
    bool open_ = true;
};

// A read transaction: what it reads is one consistent state of the file.
class ReadTransaction {
public:
    explicit ReadTransaction(Connection& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Connection& db_;
};

}  // namespace history::sqlite
