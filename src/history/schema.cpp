#include "history/schema.h"

#include <array>
#include <string>
#include <string_view>

namespace history {

namespace {

// Step i brings a file of version i to version i + 1.
constexpr std::array<std::string_view, kSchemaVersion> kSteps = {
    // 0 → 1
    "CREATE TABLE phases ("
    "  id INTEGER PRIMARY KEY,"
    "  activity INTEGER NOT NULL,"      // pomodoro::Activity
    "  phase INTEGER NOT NULL,"         // pomodoro::Phase
    "  started INTEGER NOT NULL,"       // Unix seconds
    "  ended INTEGER NOT NULL,"         // Unix seconds
    "  local_date TEXT NOT NULL,"       // YYYY-MM-DD, the local day it started on
    "  planned_secs INTEGER NOT NULL,"
    "  ran_secs INTEGER NOT NULL,"
    "  outcome INTEGER NOT NULL"        // history::Outcome
    ")",
    // 1 → 2
    "CREATE INDEX phases_by_day ON phases (phase, local_date, activity, ran_secs)",
};

}  // namespace

NewerSchema::NewerSchema(std::int64_t version)
    : std::runtime_error("history written by a newer version (" + std::to_string(version) + ")"), version_(version) {}

void migrate(sqlite::Connection& db, std::int64_t target) {
    // A file that is up to date is only read: another program may hold it for writing meanwhile.
    if (db.integer("PRAGMA user_version") == target) return;
    sqlite::Transaction transaction(db);
    const std::int64_t version = db.integer("PRAGMA user_version");
    if (version > kSchemaVersion) throw NewerSchema(version);
    for (std::int64_t v = version; v < target; ++v) db.exec(kSteps[static_cast<std::size_t>(v)]);
    if (version != target) db.exec("PRAGMA user_version = " + std::to_string(target));
    transaction.commit();
}

}  // namespace history
