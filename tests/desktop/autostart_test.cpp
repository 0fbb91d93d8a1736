// Start at login: where the entry goes, what it says (the program's own path, quoted and escaped
// as desktop entries want, the same way scripts/install.sh writes the menu entry), and switching
// it on and off.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/autostart.h"

namespace {

namespace fs = std::filesystem;
using desktop::Autostart;

// An absolute configuration folder wins. One that is null, empty or relative is passed over for
// .config under the home folder, and without an absolute home there is no path at all.
TEST(Autostart, TheEntryGoesIntoTheUsersConfiguration) {
    struct Case {
        const char* config_home;
        const char* home;
        const char* expected;  // null: nowhere
    };
    const Case cases[] = {
        {"/cfg", "/home/ann", "/cfg/autostart/vesperly.desktop"},
        {nullptr, "/home/ann", "/home/ann/.config/autostart/vesperly.desktop"},
        {"", "/home/ann", "/home/ann/.config/autostart/vesperly.desktop"},
        {"relative/cfg", "/home/ann", "/home/ann/.config/autostart/vesperly.desktop"},
        {nullptr, nullptr, nullptr},
        {nullptr, "relative", nullptr},
    };
    for (const Case& c : cases) {
        const auto path = Autostart::entry_path(c.config_home, c.home);
        if (c.expected == nullptr) {
            EXPECT_FALSE(path.has_value()) << (c.home ? c.home : "(null)");
        } else {
            EXPECT_EQ(path, fs::path(c.expected)) << (c.config_home ? c.config_home : "(null)");
        }
    }
}

// Two layers of escaping meet here. Inside the quotes a double quote, dollar sign or backslash
// gets a backslash, and then each backslash is doubled because the value is itself an escaped
// string. So a"b ends up with two backslashes before the quote, and a\b with four in place of its
// one. A percent sign is doubled, since a single one starts a field code, and such a path is
// started through /usr/bin/env. A plain path stays without quotes.
TEST(Autostart, ExecQuotesAndEscapesThePath) {
    struct Case {
        const char* program;
        const char* exec;
    };
    const Case cases[] = {
        {"/home/ann/.local/share/vesperly/vesperly", "/home/ann/.local/share/vesperly/vesperly --background"},
        {"/home/ann b/vesperly", R"("/home/ann b/vesperly" --background)"},
        {"/opt/it's/vesperly", R"("/opt/it's/vesperly" --background)"},
        {"/opt/a\"b/vesperly", R"("/opt/a\\"b/vesperly" --background)"},
        {"/opt/$HOME/vesperly", R"("/opt/\\$HOME/vesperly" --background)"},
        {"/opt/a\\b/vesperly", R"("/opt/a\\\\b/vesperly" --background)"},
        {"/opt/100%/vesperly", R"(/usr/bin/env "/opt/100%%/vesperly" --background)"},
        {"/opt/tab\there/vesperly", "\"/opt/tab\there/vesperly\" --background"},
    };
    for (const Case& c : cases) EXPECT_EQ(Autostart::exec_value(c.program, "--background"), c.exec) << c.program;
}

TEST(Autostart, TheEntryStartsTheProgramInTheBackground) {
    const auto entry = Autostart::entry_for("/home/ann b/vesperly");
    ASSERT_TRUE(entry.has_value());
    // Position 0 is the only place this search can match, so the group header must open the file.
    // The searches below include the newlines on both sides and so match whole lines only.
    EXPECT_EQ(entry->rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(entry->find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry->find("\nName=Vesperly\n"), std::string::npos);
    // TryExec takes the bare path, with no quotes around the space, unlike Exec below.
    EXPECT_NE(entry->find("\nTryExec=/home/ann b/vesperly\n"), std::string::npos);
    EXPECT_NE(entry->find("\nExec=\"/home/ann b/vesperly\" --background\n"), std::string::npos);
    EXPECT_FALSE(Autostart::entry_for("relative/vesperly").has_value());
    // A line break would end the Exec line in the middle of the path, so such a program gets no
    // entry.
    EXPECT_FALSE(Autostart::entry_for("/opt/line\nbreak/vesperly").has_value());
}

// Gives each test a fresh temporary folder, so that no test touches the user's real configuration
// or sees another test's files.
class AutostartFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters in place, so it needs a writable
        // string, and the folder is known only after the call.
        std::string pattern = (fs::temp_directory_path() / "vesperly-autostart-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // With an error code remove_all reports a failure instead of throwing, so a failed cleanup
        // does not fail the test.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path dir_;
};

TEST_F(AutostartFiles, SwitchedOnWritesTheEntryAndOffRemovesIt) {
    // Nothing exists below the temporary folder yet, so enable has to create cfg and autostart as
    // well as the file.
    Autostart autostart(Autostart::entry_path((dir_ / "cfg").c_str(), nullptr));
    EXPECT_FALSE(autostart.enabled());
    ASSERT_TRUE(autostart.enable("/opt/vesperly/vesperly")) << autostart.error();
    EXPECT_TRUE(autostart.enabled());
    const fs::path entry = dir_ / "cfg/autostart/vesperly.desktop";
    std::stringstream text;
    text << std::ifstream(entry).rdbuf();
    EXPECT_EQ(text.str(), *Autostart::entry_for("/opt/vesperly/vesperly"));
    // The mask drops the bits beyond the permissions, leaving 0644: the owner writes, everyone
    // reads.
    EXPECT_EQ(fs::status(entry).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // Only the entry is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()), 1);

    ASSERT_TRUE(autostart.disable());
    EXPECT_FALSE(autostart.enabled());
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(autostart.disable()) << "off twice is still off";
}

TEST_F(AutostartFiles, AnEntryTheUserHidIsOff) {
    fs::create_directories(dir_ / "cfg/autostart");
    // The file is at the right path, but Hidden=true means the entry counts as deleted. So enabled
    // must read the content and not just look for the file.
    std::ofstream(dir_ / "cfg/autostart/vesperly.desktop") << "[Desktop Entry]\nType=Application\nHidden=true\n";
    EXPECT_FALSE(Autostart(Autostart::entry_path((dir_ / "cfg").c_str(), nullptr)).enabled());
}

}  // namespace
