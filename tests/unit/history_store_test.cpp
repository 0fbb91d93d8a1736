#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "history/history.h"
#include "history/schema.h"
#include "../language.h"
#include "history/store.h"

#include "as_nobody.h"

namespace {

namespace fs = std::filesystem;
using testing_support::as_nobody;
using testing_support::give_to_nobody;
using history::sqlite::Connection;
using pomodoro::Activity;
using pomodoro::Phase;

// 2025-01-08 12:00 UTC, read on a UTC clock.
constexpr clocks::WallTime kNoon{1736337600, 1736337600};

// A row that ends at kNoon and started ran seconds earlier, so 1500 gives a start of 1736336100.
// The planned time stays at 1500 whatever ran is. The default date is the day of kNoon, which
// makes the row count as today.
history::PhaseRow work_row(std::uint32_t ran, const char* date = "2025-01-08") {
    return {Activity::Work, Phase::Work, 1736337600 - ran, 1736337600, date, 1500, ran, history::Outcome::RanOut};
}

// A file that does not exist reads as an empty string, which the read-only test relies on for its
// "no file yet" case.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// bytes are written before put returns.
void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Uses a connection of its own, so it sees committed rows and nothing still pending in another
// connection. Read-only mode does not create the file; a missing one raises an error, which
// committed_rows catches.
std::int64_t count_rows(const fs::path& file) {
    Connection db(file.string(), Connection::Mode::ReadOnly);
    return db.integer("SELECT COUNT(*) FROM phases");
}

class HistoryStore : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vesperly-history-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // mkdtemp creates the folder for its owner alone; 0755 lets the unprivileged user in the
        // tests below enter and read it.
        fs::permissions(dir_, fs::perms(0755));
        file_ = dir_ / "history.sqlite";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
        return names;
    }

    fs::path dir_;
    fs::path file_;
};

TEST_F(HistoryStore, NewHistoryIsAWalDatabaseOfTheCurrentVersion) {
    {
        history::Opened opened = history::open_store(file_);
        ASSERT_TRUE(opened.store);
        EXPECT_EQ(opened.note, "");
        opened.store->append(work_row(1500));
        std::vector<history::PhaseRow> rows;
        opened.store->each_row([&](const history::PhaseRow& r) { rows.push_back(r); });
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], work_row(1500));
    }
    Connection db(file_.string(), Connection::Mode::ReadOnly);
    EXPECT_EQ(db.text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(db.integer("PRAGMA user_version"), history::kSchemaVersion);
}

TEST_F(HistoryStore, UnreadableFilesAreMovedAsideWithoutOverwritingAndANewHistoryWorks) {
    const std::string garbage(8192, 'x');
    put(file_, garbage);
    history::Opened first = history::open_store(file_);
    ASSERT_TRUE(first.store);
    EXPECT_NE(first.note.find("history.corrupt.sqlite"), std::string::npos) << first.note;
    first.store->append(work_row(600));
    // Closes the new history before its file is counted and then overwritten by the next step.
    first.store.reset();
    EXPECT_TRUE(contents(dir_ / "history.corrupt.sqlite") == garbage);
    EXPECT_EQ(count_rows(file_), 1);

    // A second bad file goes to the next free name; the first copy stays as it was.
    put(file_, "SQLite format 3");
    history::Opened second = history::open_store(file_);
    ASSERT_TRUE(second.store);
    EXPECT_NE(second.note.find("history.corrupt.1.sqlite"), std::string::npos) << second.note;
    second.store.reset();
    EXPECT_TRUE(contents(dir_ / "history.corrupt.sqlite") == garbage);
    EXPECT_EQ(contents(dir_ / "history.corrupt.1.sqlite"), "SQLite format 3");
    EXPECT_EQ(count_rows(file_), 0);

    // A database whose pages are damaged past its first one.
    {
        history::Opened opened = history::open_store(file_);
        for (int i = 0; i < 2000; ++i) opened.store->append(work_row(60 + static_cast<std::uint32_t>(i)));
        // Moves the rows from the write-ahead log into the main file and empties the log.
        // Otherwise the damage below could miss them, or intact copies in the log could hide it.
        opened.store->connection().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    {
        std::fstream f(file_, std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites bytes 12288 to 28671, which with 4096-byte pages are pages 4 to 7. The header
        // on page 1 stays intact, so the file still looks like a database and the damage shows
        // only when its content is examined.
        f.seekp(4096 * 3);
        const std::string noise(4096 * 4, '\x5a');
        f.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }
    history::Opened damaged = history::open_store(file_);
    ASSERT_TRUE(damaged.store);
    EXPECT_NE(damaged.note.find("history.corrupt.2.sqlite"), std::string::npos) << damaged.note;
}

// A database of another program in the history's place (its own tables; no version, or a version
// but not our table) is not added to: it is moved aside whole, and a new history begins.
TEST_F(HistoryStore, ADatabaseOfAnotherProgramIsMovedAsideUntouched) {
    const char* foreign[] = {
        "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT); INSERT INTO notes (text) VALUES ('mine')",
        "CREATE TABLE notes (id INTEGER PRIMARY KEY); PRAGMA user_version = 2",
    };
    int n = 0;
    for (const char* sql : foreign) {
        SCOPED_TRACE(sql);
        {
            Connection db(file_.string(), Connection::Mode::ReadWriteCreate);
            db.exec(sql);
        }
        const std::string before = contents(file_);
        history::Opened opened = history::open_store(file_);
        ASSERT_TRUE(opened.store);
        const fs::path aside = dir_ / (n == 0 ? "history.corrupt.sqlite" : "history.corrupt.1.sqlite");
        EXPECT_NE(opened.note.find(aside.string()), std::string::npos) << opened.note;
        opened.store.reset();
        EXPECT_TRUE(contents(aside) == before) << "the other program's file was changed";
        EXPECT_EQ(count_rows(file_), 0);
        fs::remove(file_);
        ++n;
    }
}

TEST_F(HistoryStore, ReadOnlyFolderOrFileTurnsHistoryOffAndTouchesNothing) {
    if (!testing_support::can_take_nobodys_rights()) GTEST_SKIP() << "needs root to act as another user";
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* says;  // part of the line for standard error
    };
    const Case cases[] = {
        {"no file yet", [] {}, "cannot be written"},
        {"a history",
         [&] {
             history::open_store(file_).store->append(work_row(900));
         },
         "cannot be written"},
        {"a file that is not a history", [&] { put(file_, std::string(4096, 'x')); }, "cannot be written"},
        {"a file of the user's that is not a history",
         [&] {
             put(file_, std::string(4096, 'x'));
             give_to_nobody(file_);
         },
         "cannot be moved aside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        c.prepare();
        fs::permissions(dir_, fs::perms(0755));  // root's: nobody cannot write here
        const std::set<std::string> before = entries();
        const std::string bytes = fs::exists(file_) ? contents(file_) : std::string();
        const int status = as_nobody([&] {
            const history::Opened opened = history::open_store(file_);
            if (opened.store) return 1;
            return opened.note.find(c.says) != std::string::npos ? 0 : 2;
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(entries(), before);
        EXPECT_TRUE(contents(file_) == bytes);
    }

    // A writable folder with a history the user cannot write: off, and the file stays.
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    history::open_store(file_).store->append(work_row(900));
    fs::permissions(dir_, fs::perms(0777));
    fs::permissions(file_, fs::perms(0644));
    EXPECT_EQ(as_nobody([&] {
                  const history::Opened opened = history::open_store(file_);
                  return opened.store ? 1 : (opened.note.find("cannot be written") != std::string::npos ? 0 : 2);
              }),
              0);
    EXPECT_FALSE(fs::exists(dir_ / "history.corrupt.sqlite"));
    EXPECT_EQ(count_rows(file_), 1);
}

TEST_F(HistoryStore, OlderVersionIsBroughtUpToDateWithItsRows) {
    {
        Connection v1(file_.string(), Connection::Mode::ReadWriteCreate);
        // Stops the migration at version 1, to get a file as that version laid it out, without the
        // phases_by_day index that open_store has to add.
        history::migrate(v1, 1);
        // Activity 5 has to read back as DeepWork below. The numbers are part of the file format,
        // so renumbering the enumeration would change the meaning of stored rows.
        v1.exec("INSERT INTO phases (activity, phase, started, ended, local_date, planned_secs, ran_secs, outcome) "
                "VALUES (5, 0, 1736330000, 1736335400, '2025-01-08', 5400, 5400, 0)");
    }
    {
        Connection before(file_.string(), Connection::Mode::ReadOnly);
        EXPECT_EQ(before.integer("PRAGMA user_version"), 1);
        EXPECT_EQ(before.integer("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'index'"), 0);
    }
    history::Opened opened = history::open_store(file_);
    ASSERT_TRUE(opened.store);
    EXPECT_EQ(opened.note, "");
    Connection& db = opened.store->connection();
    EXPECT_EQ(db.integer("PRAGMA user_version"), history::kSchemaVersion);
    EXPECT_EQ(db.text("SELECT name FROM sqlite_schema WHERE type = 'index'"), "phases_by_day");
    std::vector<history::PhaseRow> rows;
    opened.store->each_row([&](const history::PhaseRow& r) { rows.push_back(r); });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].activity, Activity::DeepWork);
    EXPECT_EQ(rows[0].ran_secs, 5400u);
}

TEST_F(HistoryStore, NewerVersionTurnsHistoryOffAndIsLeftAsItIs) {
    {
        Connection db(file_.string(), Connection::Mode::ReadWriteCreate);
        history::migrate(db);
        // Stands for a later schema; it has to stay above kSchemaVersion for this test to mean
        // anything.
        db.exec("PRAGMA user_version = 99");
    }
    const std::string bytes = contents(file_);
    const history::Opened opened = history::open_store(file_);
    EXPECT_FALSE(opened.store);
    EXPECT_NE(opened.note.find("newer version"), std::string::npos) << opened.note;
    EXPECT_TRUE(contents(file_) == bytes);
    EXPECT_FALSE(fs::exists(dir_ / "history.corrupt.sqlite"));
}

// Waits on the History's "ready" calls.
class Readiness {
public:
    // The callback keeps a pointer to this object, so a Readiness has to outlive the History it is
    // given to. The tests declare it first, which destroys it last.
    std::function<void()> callback() {
        return [this] {
            std::lock_guard lock(mutex_);
            ++count_;
            changed_.notify_all();
        };
    }
    int count() {
        std::lock_guard lock(mutex_);
        return count_;
    }
    // Waits until `history` hands over a summary (or an export state, with `exported`).
    template <class Take>
    bool wait_for(Take take) {
        // take() runs with mutex_ held, and the callback needs the same mutex to notify. A ready
        // call therefore cannot slip in unnoticed between a failed take() and the start of the
        // wait.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return take(); });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

TEST_F(HistoryStore, HistoryKeepsRowsOffTheCallersThreadAndHandsBackSummariesAndExports) {
    Readiness ready;
    const fs::path out = dir_ / "Documents";
    fs::create_directory(out);
    {
        history::History h({file_, out, "C", ready.callback()});
        h.append(work_row(1500));
        h.append({Activity::Study, Phase::Work, 1736330000, 1736333000, "2025-01-08", 3000, 3000,
                  history::Outcome::Skipped});
        h.refresh(kNoon);
        history::Summary summary;
        ASSERT_TRUE(ready.wait_for([&] { return h.take_summary(summary); }));
        EXPECT_EQ(summary.state, history::Summary::State::Ready);
        // 1500 s of work and 3000 s of study make 4500 s, or 1 h 15 min. The study phase counts
        // with the time it ran although its outcome is Skipped.
        EXPECT_EQ(summary.today.headline, "1 h 15 min focused today");
        EXPECT_EQ(summary.streak, "1 day in a row");
        EXPECT_FALSE(h.take_summary(summary)) << "each summary is handed over once";

        history::ExportStatus status;
        h.export_csv(kNoon);
        // The Writing state is there as soon as export_csv returns, so it is taken without
        // waiting. Written follows later, with a ready call.
        ASSERT_TRUE(h.take_export(status));
        EXPECT_EQ(status.state, history::ExportStatus::State::Writing);
        ASSERT_TRUE(ready.wait_for([&] { return h.take_export(status); }));
        EXPECT_EQ(status.state, history::ExportStatus::State::Written);
        EXPECT_EQ(fs::path(status.text), out / "vesperly-history-2025-01-08.csv");
        EXPECT_EQ(status.folder_address, "file://" + out.string());
        EXPECT_NE(contents(status.text).find("Study,Work,2025-01-08"), std::string::npos);

        // Rows handed over just before the end are still written.
        for (int i = 0; i < 200; ++i) h.append(work_row(60));
    }
    // The 2 rows from the start plus these 200. The count is right only if the destructor of
    // History, at the end of the block, writes what is still queued before it returns.
    EXPECT_EQ(count_rows(file_), 202);

    // Without a file there is no history: the window says so.
    history::History off({std::nullopt, out, "C", ready.callback()});
    off.refresh(kNoon);
    history::Summary summary;
    ASSERT_TRUE(ready.wait_for([&] { return off.take_summary(summary); }));
    EXPECT_EQ(summary.state, history::Summary::State::Off);
}

// The history's thread never translates (translations read the environment, which the window's
// thread may change): the texts of a summary and of a failed export are made in the language of
// the thread that takes them.
TEST_F(HistoryStore, TextsAreMadeWhereTheyAreTakenInTheUsersLanguage) {
    Readiness ready;
    const testing_support::Language german({{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}});
    history::History h({file_, dir_ / "no such folder", "C", ready.callback()});
    h.append(work_row(1500));
    h.refresh(kNoon);
    history::Summary summary;
    ASSERT_TRUE(ready.wait_for([&] { return h.take_summary(summary); }));
    EXPECT_EQ(summary.today.headline, "Heute 25 Min. fokussiert");
    history::ExportStatus status;
    h.export_csv(kNoon);
    ASSERT_TRUE(ready.wait_for([&] { return h.take_export(status) && status.state == history::ExportStatus::State::Failed; }));
    EXPECT_EQ(status.text.rfind("In " + (dir_ / "no such folder").string() + " konnte nicht geschrieben werden: ", 0), 0u)
        << status.text;

    history::History off({std::nullopt, dir_, "C", ready.callback()});
    off.export_csv(kNoon);
    ASSERT_TRUE(ready.wait_for([&] { return off.take_export(status) && status.state == history::ExportStatus::State::Failed; }));
    EXPECT_EQ(status.text, "Der Verlauf ist für diese Sitzung ausgeschaltet.");
}

// While nothing shows the results, they come without a "ready" call, and are taken all the same.
TEST_F(HistoryStore, ResultsNobodyShowsWakeNobody) {
    Readiness ready;
    history::History h({file_, dir_, "C", ready.callback()});
    h.append(work_row(1500));
    // Comes before the first request, so that no result can cause a call while the count is meant
    // to stay at 0.
    h.call_ready(false);
    h.refresh(kNoon);
    h.export_csv(kNoon);
    history::Summary summary;
    history::ExportStatus status;
    // Polls, as no ready call will come: at most 2000 turns of 5 ms, about 10 s. The summary may
    // arrive in an earlier turn than the export, so both variables live outside the loop.
    for (int i = 0; i < 2000 && status.state != history::ExportStatus::State::Written; ++i) {
        h.take_summary(summary);
        h.take_export(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(summary.today.headline, "25 min focused today");
    EXPECT_EQ(status.state, history::ExportStatus::State::Written);
    EXPECT_EQ(ready.count(), 0);

    h.call_ready(true);
    h.refresh(kNoon);
    ASSERT_TRUE(ready.wait_for([&] { return h.take_summary(summary); }));
    // Exactly one: the second refresh calls, and nothing is made up for the results that came
    // while calls were off.
    EXPECT_EQ(ready.count(), 1);
}

// Standard error written to a file for one scope.
class CapturedStderr {
public:
    // A duplicate of the old descriptor is kept for restore(). Flushing before the switch sends
    // text already buffered to the old target and keeps it out of the file.
    explicit CapturedStderr(const fs::path& file) : file_(file), saved_(::dup(STDERR_FILENO)) {
        std::fflush(stderr);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~CapturedStderr() { restore(); }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;
    // Puts standard error back; returns what was written meanwhile.
    std::string restore() {
        // Setting saved_ to -1 makes a second call skip the switch, so the destructor can follow
        // an explicit restore(). The flush comes first, so that buffered text still lands in the
        // file.
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
        return contents(file_);
    }

private:
    fs::path file_;
    int saved_;
};

// A small file system mounted for one scope.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& folder) : folder_(folder) {
        fs::create_directory(folder);
        // Without root the mount is not tried. Either way a failure leaves mounted_ false, so the
        // test can skip and the destructor has nothing to unmount.
        mounted_ = ::geteuid() == 0 && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=128k") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount(folder_.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    fs::path folder_;
    bool mounted_ = false;
};

// A full disk: a small file system of the test's own (root mounts it; others skip).
TEST_F(HistoryStore, FullDiskLosesTheRowsThatDoNotFitSaysSoOnceAndKeepsTheRest) {
    // Declared first and so destroyed last: a file system with an open database on it cannot be
    // unmounted. The unmount still comes before TearDown removes the folder.
    const SmallDisk small(dir_ / "small");
    if (!small.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    const fs::path file = dir_ / "small" / "history.sqlite";
    std::string said;
    {
        CapturedStderr capture(dir_ / "stderr.txt");
        {
            // The inner block ends the History before restore() reads the file, so that messages
            // from writing the last queued rows are captured too.
            history::History h({file, std::nullopt, "C", {}});
            for (int i = 0; i < 4000; ++i) h.append(work_row(60 + static_cast<std::uint32_t>(i)));
        }
        said = capture.restore();
    }
    std::size_t lines = 0;
    // Counts how often the phrase occurs by searching again from one character past each hit. Many
    // rows fail here, yet the message may come once.
    for (std::size_t at = said.find("could not be kept"); at != std::string::npos; at = said.find("could not be kept", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << said;
    {
        Connection db(file.string(), Connection::Mode::ReadOnly);
        EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok");
        // Some rows have to fit and some must not; with neither bound broken, the disk really
        // filled up partway through the 4000.
        const std::int64_t kept = db.integer("SELECT COUNT(*) FROM phases");
        EXPECT_GT(kept, 0);
        EXPECT_LT(kept, 4000);
    }
}

// Quick to give up on a lock and to try again, for the tests.
constexpr history::History::Patience kImpatient{std::chrono::milliseconds(50), std::chrono::milliseconds(20),
                                                std::chrono::milliseconds(100)};

// Waits up to 5 s for `done`.
bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::int64_t rows_in(const fs::path& file) {
    try {
        return count_rows(file);
    } catch (const history::sqlite::Error&) {
        return -1;  // no history there (yet)
    }
}

// Another program holds the file (BEGIN EXCLUSIVE) for longer than SQLite waits: at the start
// (a file it made, not yet in WAL mode, which it keeps from even being read) or in the middle of
// the run (a history in WAL mode, which it keeps from being written). The phases that end
// meanwhile are kept, counted in the window's sums, written once it lets go, and the cause is said.
TEST_F(HistoryStore, PhasesEndingWhileAnotherProgramHoldsTheFileAreKeptAndWrittenLater) {
    for (const bool at_start : {true, false}) {
        SCOPED_TRACE(at_start ? "held at the start" : "held in the middle of the run");
        fs::remove(file_);
        fs::remove(fs::path(file_.native() + "-wal"));
        fs::remove(fs::path(file_.native() + "-shm"));
        std::string said;
        {
            CapturedStderr capture(dir_ / "stderr.txt");
            Readiness ready;
            history::History h({file_, std::nullopt, "C", ready.callback()}, kImpatient);
            std::optional<Connection> locker;
            if (at_start) {
                locker.emplace(file_.string(), Connection::Mode::ReadWriteCreate);
                locker->exec("BEGIN EXCLUSIVE");
            } else {
                h.append(work_row(600));
                ASSERT_TRUE(eventually([&] { return rows_in(file_) == 1; }));
                locker.emplace(file_.string(), Connection::Mode::ReadWrite);
                locker->exec("BEGIN EXCLUSIVE");
            }
            h.append(work_row(300));
            h.append(work_row(120));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // several tries, all refused
            if (!at_start) {
                h.refresh(kNoon);
                history::Summary summary;
                ASSERT_TRUE(ready.wait_for([&] { return h.take_summary(summary); }));
                EXPECT_EQ(summary.today.headline, "17 min focused today") << "the phases kept count";
            }
            locker->exec("COMMIT");
            locker.reset();
            // Written on the back-off, without waiting for another phase.
            EXPECT_TRUE(eventually([&] { return rows_in(file_) == (at_start ? 2 : 3); })) << rows_in(file_);
            said = capture.restore();
        }
        EXPECT_NE(said.find(file_.string() + " is in use by another program"), std::string::npos) << said;
        EXPECT_EQ(said.find("could not be kept"), std::string::npos) << said;
        Connection db(file_.string(), Connection::Mode::ReadOnly);
        EXPECT_EQ(db.text("SELECT group_concat(ran_secs) FROM (SELECT ran_secs FROM phases ORDER BY id)"),
                  at_start ? "300,120" : "600,300,120");
    }
}

// A run that hands over to another in the same process hands over the phases the file did not
// take (kept, or not looked at yet) instead of losing them; the next run writes them.
TEST_F(HistoryStore, PhasesTheFileDidNotTakeGoOverToTheNextRunUnlost) {
    Connection locker(file_.string(), Connection::Mode::ReadWriteCreate);
    locker.exec("BEGIN EXCLUSIVE");
    std::vector<history::PhaseRow> handed;
    std::string said;
    {
        CapturedStderr capture(dir_ / "stderr.txt");
        history::History earlier({file_, std::nullopt, "C", {}}, kImpatient);
        earlier.append(work_row(600));
        earlier.append(work_row(300));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // refused, kept
        earlier.append(work_row(120));                                 // perhaps not looked at yet
        handed = earlier.hand_over();
        said = capture.restore();
    }
    EXPECT_EQ(said.find("could not be kept"), std::string::npos) << "nothing is lost: " << said;
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed[0], work_row(600));
    EXPECT_EQ(handed[2], work_row(120)) << "oldest first";

    locker.exec("COMMIT");
    {
        history::History later({file_, std::nullopt, "C", {}}, kImpatient);
        for (history::PhaseRow& row : handed) later.append(std::move(row));
    }
    Connection db(file_.string(), Connection::Mode::ReadOnly);
    EXPECT_EQ(db.text("SELECT group_concat(ran_secs) FROM (SELECT ran_secs FROM phases ORDER BY id)"), "600,300,120");
}

// A disk full from the start: the cause is named, and the phases are written once there is room.
TEST_F(HistoryStore, AFullDiskIsNamedAndThePhasesAreWrittenOnceThereIsRoom) {
    const SmallDisk small(dir_ / "small");
    if (!small.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    const fs::path file = dir_ / "small" / "history.sqlite";
    const fs::path filler = dir_ / "small" / "filler";
    {
        std::ofstream fill(filler, std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 64 && fill; ++i) fill << block << std::flush;
    }
    std::string said;
    {
        CapturedStderr capture(dir_ / "stderr.txt");
        history::History h({file, std::nullopt, "C", {}}, kImpatient);
        h.append(work_row(300));
        h.append(work_row(120));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_LE(rows_in(file), 0);
        fs::remove(filler);
        EXPECT_TRUE(eventually([&] { return rows_in(file) == 2; })) << rows_in(file);
        said = capture.restore();
    }
    EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
    EXPECT_EQ(said.find("could not be kept"), std::string::npos) << said;
}

// The rows committed so far; none while the database is still being created.
std::int64_t committed_rows(const fs::path& file) {
    try {
        return count_rows(file);
    } catch (const history::sqlite::Error&) {
        return 0;
    }
}

// Waits up to 20 s for more than `count` rows to be committed.
bool rows_beyond(const fs::path& file, std::int64_t count) {
    for (int i = 0; i < 4000; ++i) {
        // Strictly more, so rows left by earlier rounds do not pass for new ones.
        if (committed_rows(file) > count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A program killed at any moment, most of them in the middle of a write: the file it leaves is a
// database SQLite opens, whole, with every row written before the kill.
TEST_F(HistoryStore, KillDuringWritesLeavesAWholeDatabase) {
    // The fixed seed repeats the same delays in each run, though the exact point of the kill still
    // depends on scheduling.
    std::mt19937 random(24);
    // The file is kept from round to round, so each later round continues on a database that was
    // killed before. This count tells new rows from old ones.
    std::int64_t rows_before = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        int ready_pipe[2];
        ASSERT_EQ(::pipe(ready_pipe), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready_pipe[0]);
            history::History h({file_, std::nullopt, "C", {}});
            // The loop has no exit: the child ends by SIGKILL alone and so never returns into the
            // test framework or runs TearDown on the shared folder.
            for (std::uint32_t i = 0;; ++i) {
                h.append(work_row(60 + i % 3000));
                // Tells the parent that 51 rows have been handed over, which does not yet mean
                // they are in the file; rows_beyond checks that.
                if (i == 50) (void)!::write(ready_pipe[1], "x", 1);
                if (i % 64 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        ::close(ready_pipe[1]);
        // The parent has closed its own write end, so if the child dies early, read returns 0 and
        // the assertion fails instead of blocking for good.
        char started = 0;
        ASSERT_EQ(::read(ready_pipe[0], &started, 1), 1);
        ::close(ready_pipe[0]);
        // The writer is in its stride once a new row is in: on a slow disk, creating the database
        // alone may take longer than the wait below.
        const bool writing = rows_beyond(file_, rows_before);
        // Between 20 and 219 ms, so that the kill falls at a different point of the writing.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 200));
        // Counted before the kill, which makes it a lower bound: more rows may be committed until
        // the signal arrives.
        const std::int64_t seen = writing ? committed_rows(file_) : 0;
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        // Checked after the kill and the wait, because a failed assertion leaves the test at once
        // and would otherwise leave the child running.
        ASSERT_TRUE(writing) << "no row was written in 20 s";

        {
            // Opened for writing so that SQLite can recover the log the killed process left
            // behind.
            Connection db(file_.string(), Connection::Mode::ReadWrite);
            EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok");
            const std::int64_t rows = db.integer("SELECT COUNT(*) FROM phases");
            EXPECT_GE(rows, seen) << "a row seen before the kill was lost";
            rows_before = rows;
        }
        // The program's own way in must accept the file as well; an empty note shows that it was
        // not moved aside.
        const history::Opened again = history::open_store(file_);
        EXPECT_TRUE(again.store);
        EXPECT_EQ(again.note, "");
    }
}

}  // namespace
