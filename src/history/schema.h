#pragma once

#include <cstdint>

#include "history/sqlite.h"

namespace history {

// The version of the history's tables this program writes, kept in PRAGMA user_version. Each
// version's file is brought up to this one, step by step, when it is opened.
//   1: the table of phases.
//   2: an index over work phases by day, so that the window's sums read only the days they show.
inline constexpr std::int64_t kSchemaVersion = 2;

// The file's version is newer than kSchemaVersion: a later program wrote it.
class NewerSchema : public std::runtime_error {
public:
    explicit NewerSchema(std::int64_t version);
    std::int64_t version() const { return version_; }

private:
    std::int64_t version_;
};

// Brings the database up to `target` (kSchemaVersion unless a test asks for an older one), one
// step per version, all in one transaction. Throws NewerSchema for a file of a later version, and
// sqlite::Error when the file is not a database or cannot be written.
void migrate(sqlite::Connection& db, std::int64_t target = kSchemaVersion);

}  // namespace history
