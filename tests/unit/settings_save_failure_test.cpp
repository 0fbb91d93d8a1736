/*
 * Runs one changed settings value through a table of save targets inside a temporary directory and
 * compares what each save returns with the expected reason, where no value means no complaint. The
 * rows share that directory and run in order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "settings/settings.h"
#include "settings/storage.h"

namespace {

namespace fs = std::filesystem;
using settings::Found;

// A save that does not happen says why, in words and with the system's reason, so that it can be
// told on standard error; one that happens says nothing.
TEST(SettingsSave, AFailedSaveSaysWhy) {
    std::string pattern = (fs::temp_directory_path() / "vesperly-save-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Copied only after mkdtemp has replaced the X's in pattern with the real name.
    const fs::path dir = pattern;
    std::ofstream(dir / "plain") << "x";
    fs::create_directory(dir / "folder");
    settings::Settings changed;
    changed.active_tab = 2;

    // The last two rows reuse the path the first row wrote. By then it is an ordinary file, so
    // their refusals can come only from the start-up finding passed as found, not from the disk.
    const struct {
        const char* what;
        std::optional<fs::path> path;
        Found found;
        std::optional<std::string> why;
    } cases[] = {
        {"written", dir / "settings.json", Found::Nothing, std::nullopt},
        {"no path: nothing is stored", std::nullopt, Found::Nothing, std::nullopt},
        {"directory does not exist", dir / "missing" / "settings.json", Found::Nothing,
         "cannot create a file beside it: No such file or directory"},
        {"parent is a regular file", dir / "plain" / "settings.json", Found::Nothing,
         "cannot create a file beside it: Not a directory"},
        {"path is a directory", dir / "folder", Found::Nothing, "it is not a regular file"},
        {"not a file at start-up", dir / "settings.json", Found::NotAFile,
         "it is not a regular file, so it is left alone"},
        {"unreadable at start-up", dir / "settings.json", Found::Unreadable,
         "it could not be read at start-up, so it is left alone"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settings::Saver(c.path, c.found).save(changed), c.why) << c.what;
    }
    // With an error code, a failed removal is not thrown and cannot fail the test.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

}  // namespace
