/*
 * Checks how the history becomes a CSV file, from the text of a single field up to a finished
 * export on disk. The plain tests compare strings made by the formatting functions. The fixture's
 * tests work in a temporary folder of their own, where rows go into a SQLite store and export_csv
 * writes them to a file that is compared byte by byte. Local times depend on the TZ variable of
 * the whole process, so tests that compare them hold a ScopedEnv for as long as they format.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include <unistd.h>

#include "history/csv.h"
#include "history/csv_export.h"
#include "history/schema.h"
#include "history/store.h"

namespace {

namespace fs = std::filesystem;
using pomodoro::Activity;
using pomodoro::Phase;

// Sets an environment variable for one scope (nothing else runs at the same time in these tests).
class ScopedEnv {
public:
    // Copies the old value before setting the new one, because setenv may invalidate the pointer
    // that getenv returned. Without a value, the variable is removed for the scope.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        set(value);
    }
    ~ScopedEnv() { set(saved_); }
    // A copy would restore the variable a second time, possibly after someone else had set it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Also makes the C library read TZ again; otherwise local times could still be formatted in
    // the zone set before.
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
        ::tzset();
    }
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    // Stays empty if the variable was not set, so that the destructor removes it again instead of
    // leaving an empty one.
    std::optional<std::string> saved_;
};

// Reads in binary so that the CR LF line ends can be compared. A file that cannot be opened gives
// an empty string.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Quotes are needed for a comma, a quote, a line break, or a space at either end, and inner quotes
// are doubled. The apostrophe depends on the first character alone, so a=b stays as it is. Quoting
// looks at the result: a leading CR gets both the apostrophe and the quotes, a leading tab only
// the apostrophe.
TEST(Csv, FieldsAreQuotedOnlyWhenTheyMustBe) {
    struct Case {
        std::string field;
        std::string written;
    };
    const Case cases[] = {
        {"Deep work", "Deep work"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {" padded", "\" padded\""},
        {"padded ", "\"padded \""},
        {"Caf\u00e9 \u65e5\u672c", "Caf\u00e9 \u65e5\u672c"},  // UTF-8 passes through as it is
        // What a spreadsheet would run as a formula is written as text.
        {"=1+2", "'=1+2"},
        {"+1", "'+1"},
        {"-5", "'-5"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=1", "'\t=1"},
        {"\r=1", "\"'\r=1\""},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"a=b", "a=b"},
        {"'=1", "'=1"},
    };
    for (const Case& c : cases) {
        std::string out;
        history::append_csv_field(out, c.field);
        EXPECT_EQ(out, c.written) << c.field;
    }
    std::string record;
    history::append_csv_record(record, {"a", "b,c", ""});
    // The empty last field still gets its comma, so every record keeps its number of columns.
    EXPECT_EQ(record, "a,\"b,c\",\r\n");
}

TEST(Csv, RowsCarryLocalTimesWithTheirOffset) {
    {
        ScopedEnv tz("TZ", "Europe/Berlin");
        // 1736154000 is 09:00 UTC. The second time falls in summer and gets +02:00, so the offset
        // is that of the moment itself, not one fixed for the zone.
        EXPECT_EQ(history::local_timestamp(1736154000), "2025-01-06T10:00:00+01:00");
        EXPECT_EQ(history::local_timestamp(1751364000), "2025-07-01T12:00:00+02:00");
        const history::PhaseRow row{Activity::DeepWork, Phase::ShortBreak, 1736154000, 1736155500, "2025-01-06", 1500,
                                    1440, history::Outcome::Skipped};
        std::string out;
        history::append_csv_row(out, row);
        EXPECT_EQ(out, "Deep work,Short break,2025-01-06,2025-01-06T10:00:00+01:00,2025-01-06T10:25:00+01:00,1500,"
                       "1440,skipped\r\n");
    }
    ScopedEnv tz("TZ", "America/St_Johns");
    // An offset west of UTC that is not a whole hour: 09:00 less 3 h 30 min is 05:30.
    EXPECT_EQ(history::local_timestamp(1736154000), "2025-01-06T05:30:00-03:30");
}

TEST(Csv, ExportNamesAndTheFolderAddress) {
    const history::Day day = history::parse_date("2025-01-06").value();
    // Number 1 is the plain name; a number in brackets appears from 2 on.
    EXPECT_EQ(history::export_name(day, 1), "vesperly-history-2025-01-06.csv");
    EXPECT_EQ(history::export_name(day, 2), "vesperly-history-2025-01-06 (2).csv");
    // The address is encoded byte by byte, so the two UTF-8 bytes of the accented letter become
    // %C3%A9, while slashes stay. A bare # or ? would end the path and begin a fragment or a
    // query.
    EXPECT_EQ(history::folder_address("/home/ana/My Files/Dokumente \u00e9"),
              "file:///home/ana/My%20Files/Dokumente%20%C3%A9");
    EXPECT_EQ(history::folder_address("/srv/a#b?c/"), "file:///srv/a%23b%3Fc/");
}

class CsvExport : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in this string itself, so it has to be a writable variable, and
        // dir_ is taken from it afterwards.
        std::string pattern = (fs::temp_directory_path() / "vesperly-export-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // A set, because directory_iterator gives the names in no particular order.
    std::set<std::string> entries(const fs::path& folder) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }
    fs::path dir_;
};

TEST_F(CsvExport, DocumentsFolderIsTheUsersOrElseHome) {
    const fs::path config = dir_ / "config";
    fs::create_directories(config);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // anything reads it.
    std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    const char* path = std::getenv("PATH");
    // HOME and the config folder are set only in this Environment, and the process keeps its own.
    // The real PATH is passed on so that xdg-user-dir can be found; the check for Dokumente needs
    // it installed.
    const history::Environment user({"HOME=" + dir_.string(), "XDG_CONFIG_HOME=" + config.string(),
                                     std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin")});

    // A documents folder that does not exist is no place to write to.
    EXPECT_EQ(history::documents_folder(user), dir_);
    fs::create_directory(dir_ / "Dokumente");
    EXPECT_EQ(history::documents_folder(user), dir_ / "Dokumente");
    // Without xdg-user-dir, HOME.
    EXPECT_EQ(history::documents_folder(history::Environment({"HOME=" + dir_.string(), "PATH=/nonexistent"})), dir_);
    fs::remove(config / "user-dirs.dirs");
    EXPECT_EQ(history::documents_folder(user), dir_);
}

TEST_F(CsvExport, WritesEveryRowAndNeverReplacesAFile) {
    ScopedEnv tz("TZ", "UTC");
    history::sqlite::Connection db((dir_ / "history.sqlite").string(), history::sqlite::Connection::Mode::ReadWriteCreate);
    // The tables must exist before the store takes over the connection.
    history::migrate(db);
    history::Store store(std::move(db));
    // The later phase is added first, yet the export lists Work, which began at 1736150000, before
    // Reading: rows are ordered by time, not by when they were added.
    store.append({Activity::Reading, Phase::Work, 1736154000, 1736157000, "2025-01-06", 3000, 3000,
                  history::Outcome::RanOut});
    store.append({Activity::Work, Phase::Work, 1736150000, 1736151500, "2025-01-06", 1500, 1500,
                  history::Outcome::RanOut});
    const fs::path out = dir_ / "out";
    fs::create_directory(out);
    const history::Day day = history::parse_date("2025-01-06").value();
    // Takes the plain name, so the first export has to move on to (2) and the second to (3).
    std::ofstream(out / "vesperly-history-2025-01-06.csv") << "the user's own file";

    const fs::path written = history::export_csv(store, out, day);
    EXPECT_EQ(written, out / "vesperly-history-2025-01-06 (2).csv");
    EXPECT_EQ(contents(out / "vesperly-history-2025-01-06.csv"), "the user's own file");
    EXPECT_EQ(contents(written),
              "activity,phase,date,started,ended,planned_seconds,ran_seconds,outcome\r\n"
              "Work,Work,2025-01-06,2025-01-06T07:53:20+00:00,2025-01-06T08:18:20+00:00,1500,1500,ran out\r\n"
              "Reading,Work,2025-01-06,2025-01-06T09:00:00+00:00,2025-01-06T09:50:00+00:00,3000,3000,ran out\r\n");
    EXPECT_EQ(history::export_csv(store, out, day), out / "vesperly-history-2025-01-06 (3).csv");
    // Nothing else is left in the folder.
    EXPECT_EQ(entries(out), (std::set<std::string>{"vesperly-history-2025-01-06.csv",
                                                   "vesperly-history-2025-01-06 (2).csv",
                                                   "vesperly-history-2025-01-06 (3).csv"}));
    fs::remove(out / "vesperly-history-2025-01-06 (3).csv");

    // Rows that no phase of the program could have written (an activity, phase or outcome out of
    // range, a date that is not a date, negative seconds) are left out.
    store.connection().exec(
        "INSERT INTO phases (activity, phase, started, ended, local_date, planned_secs, ran_secs, outcome) VALUES "
        "(99, 0, 1736150000, 1736151500, '2025-01-06', 1500, 1500, 0),"
        "(0, 3, 1736150000, 1736151500, '2025-01-06', 1500, 1500, 0),"
        "(0, 0, 1736150000, 1736151500, '2025-01-06', 1500, 1500, 2),"
        "(0, 0, 1736150000, 1736151500, '=HYPERLINK(\"http://x\")', 1500, 1500, 0),"
        "(0, 0, 1736150000, 1736151500, '2025-02-30', 1500, 1500, 0),"
        "(0, 0, 1736150000, 1736151500, '2025-1-6', 1500, 1500, 0),"
        "(0, 0, 1736150000, 1736151500, '2025-01-06', 1500, -5, 0),"
        "(0, 0, 1736150000, 1736151500, '2025-01-06', 4294967296, 1500, 0),"
        "(0, 0, -1, 1736151500, '2025-01-06', 1500, 1500, 0),"
        "(0, 0, 1736150000, 9223372036854775807, '2025-01-06', 1500, 1500, 0)");
    // The ten rows went in through plain SQL, since a PhaseRow cannot hold values such as -5 or
    // 4294967296 seconds. The same bytes as in the first export mean that none of them came
    // through, not even 2025-02-30, which has the right form but is no day, or 2025-1-6, which is
    // a day in the wrong form.
    const fs::path checked = history::export_csv(store, out, day);
    EXPECT_EQ(contents(checked), contents(written));

    try {
        history::export_csv(store, dir_ / "missing", day);
        // Reached only if nothing was thrown. An exception of another type passes the catch below
        // and fails the test as well.
        ADD_FAILURE() << "an export into a missing folder succeeded";
    } catch (const history::ExportError& error) {
        EXPECT_NE(std::string(error.what()).find("missing"), std::string::npos) << error.what();
    }
}

}  // namespace
