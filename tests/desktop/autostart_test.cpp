// Start at login: where the entry goes, what it says (the program's own path, quoted and escaped
// as desktop entries want, the same way scripts/install.sh writes the menu entry), and switching
// it on and off.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/autostart.h"

namespace {

namespace fs = std::filesystem;
using desktop::Autostart;

// An absolute configuration folder is used as it is. When it is null, empty or relative, the path
// falls back to ".config" under the home folder, so "relative/cfg" with "/home/ann" gives the same
// answer as null does. Without an absolute home either, there is no path at all, rather than one
// that depends on the working directory.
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
            // The optional is compared as a whole: an empty one is unequal to any path, so a
            // missing answer fails here and is not dereferenced.
            EXPECT_EQ(path, fs::path(c.expected)) << (c.config_home ? c.config_home : "(null)");
        }
    }
}

// Two layers of escaping add up. Inside the quotes a backslash goes before a double quote, a
// dollar sign or a backslash, and then each backslash is doubled because the value is a string in
// a desktop entry. So $ becomes \\$ and one backslash in the path ends as four. A percent sign is
// doubled, since a single one starts a field code. The raw strings show the backslashes exactly as
// they stand in the file.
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
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the group header.
    EXPECT_EQ(entry->rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(entry->find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry->find("\nName=Vesperly\n"), std::string::npos);
    // TryExec holds the bare path, space included, while Exec needs the quotes. The newlines
    // around each searched text make it match a whole line.
    EXPECT_NE(entry->find("\nTryExec=/home/ann b/vesperly\n"), std::string::npos);
    EXPECT_NE(entry->find("\nExec=\"/home/ann b/vesperly\" --background\n"), std::string::npos);
    EXPECT_FALSE(Autostart::entry_for("relative/vesperly").has_value());
    // A line break in the path would end the Exec line early and turn the rest into a line of its
    // own, so no entry is made.
    EXPECT_FALSE(Autostart::entry_for("/opt/line\nbreak/vesperly").has_value());
}

class AutostartFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X's in place, which is why it gets a mutable
        // string. dir_ is set only once the folder exists.
        std::string pattern = (fs::temp_directory_path() / "vesperly-autostart-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // With an error code the removal does not throw, so leftovers cannot fail a test that has
        // passed.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path dir_;
};

TEST_F(AutostartFiles, SwitchedOnWritesTheEntryAndOffRemovesIt) {
    // A null home is enough here because the configuration folder is absolute. Neither "cfg" nor
    // "autostart" exists yet, so enable() has to create both.
    Autostart autostart(Autostart::entry_path((dir_ / "cfg").c_str(), nullptr));
    EXPECT_FALSE(autostart.enabled());
    ASSERT_TRUE(autostart.enable("/opt/vesperly/vesperly")) << autostart.error();
    EXPECT_TRUE(autostart.enabled());
    const fs::path entry = dir_ / "cfg/autostart/vesperly.desktop";
    std::stringstream text;
    text << std::ifstream(entry).rdbuf();
    EXPECT_EQ(text.str(), *Autostart::entry_for("/opt/vesperly/vesperly"));
    // The expected bits are 0644: the owner reads and writes, everyone else reads.
    EXPECT_EQ(fs::status(entry).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // Only the entry is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()), 1);

    ASSERT_TRUE(autostart.disable());
    EXPECT_FALSE(autostart.enabled());
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(autostart.disable()) << "off twice is still off";
}

// Entries as they are found in the autostart folder: what reads as on, and which are the program's
// own to replace or remove.
struct FoundEntry {
    const char* what;
    std::string text;
    // True only for an entry of the program's own that is not switched off. The user's own entry
    // expects false even when it would start the program.
    bool on;
    bool ours;
};

// What versions before the mark wrote: the same, unmarked.
// The entry as earlier versions wrote it: unmarked, with the icon by the program's name.
std::string earlier_entry_for(const fs::path& program) {
    std::string ours = *Autostart::entry_for(program);
    // 26 is the length of "Icon=app.vesperly.Vesperly", so the whole value is exchanged. If
    // entry_for() writes another icon, find() gives npos and replace() throws, which shows that
    // this helper has to follow.
    ours.replace(ours.find("Icon=app.vesperly.Vesperly"), 26, "Icon=vesperly");
    // Everything from the mark to the end is dropped, so a line that entry_for() writes after the
    // mark would be missing here too.
    return ours.substr(0, ours.find("X-Vesperly-Managed=true\n"));
}

std::vector<FoundEntry> found_entries() {
    const std::string ours = *Autostart::entry_for("/opt/vesperly/vesperly");
    const std::string earlier = earlier_entry_for("/opt/vesperly/vesperly");
    // The mark makes an entry the program's own, but only inside the [Desktop Entry] group.
    // Without the mark the text has to be just what an earlier version wrote: one line added by
    // the user makes it theirs.
    return {
        {"the program's own", ours, true, true},
        {"its own, hidden by the user", ours + "Hidden=true\n", false, true},
        {"its own, switched off in GNOME's way", "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\nX-Vesperly-Managed=true\n",
         false, true},
        {"an earlier version's", earlier, true, true},
        {"an earlier version's, for a path with a space and a backslash", earlier_entry_for("/home/ann b/a\\b/vesperly"), true,
         true},
        {"an earlier version's with a line added by the user", earlier + "Hidden=true\n", false, false},
        {"the user's, with a command of their own",
         "[Desktop Entry]\nType=Application\nName=Vesperly\nExec=sh -c 'sleep 20; vesperly --background'\n", false, false},
        {"the user's, switched off", "[Desktop Entry]\nType=Application\nExec=vesperly\nX-GNOME-Autostart-enabled=false\n",
         false, false},
        {"the user's, hidden with spaces", "[Desktop Entry]\nExec=vesperly\nHidden = true\n", false, false},
        {"a mark in another group", "[Desktop Entry]\nExec=vesperly\n[Desktop Action x]\nX-Vesperly-Managed=true\n", false,
         false},
    };
}

TEST(Autostart, OnlyTheProgramsOwnEntryReadsAsOnAndCountsAsOurs) {
    for (const FoundEntry& e : found_entries()) {
        EXPECT_EQ(Autostart::written_by_us(e.text), e.ours) << e.what;
        // Both questions together are what enabled() is expected to answer for the same texts in
        // the file test below.
        EXPECT_EQ(Autostart::written_by_us(e.text) && Autostart::starts_at_login(e.text), e.on) << e.what;
    }
    // Spaces and tabs around the key and the value do not hide the setting, while a commented line
    // or the same key in another group does not count.
    EXPECT_FALSE(Autostart::starts_at_login("[Desktop Entry]\nHidden\t=  true \n"));
    EXPECT_TRUE(Autostart::starts_at_login("[Desktop Entry]\n# Hidden=true\n[Other]\nHidden=true\n"));
}

TEST_F(AutostartFiles, TheSwitchReplacesAndRemovesOnlyTheProgramsOwnEntry) {
    const fs::path entry = dir_ / "cfg/autostart/vesperly.desktop";
    fs::create_directories(entry.parent_path());
    for (const FoundEntry& e : found_entries()) {
        Autostart autostart(entry);
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before enabled() reads it.
        std::ofstream(entry, std::ios::trunc) << e.text;
        EXPECT_EQ(autostart.enabled(), e.on) << e.what;

        const bool replaced = autostart.enable("/opt/vesperly/vesperly");
        std::stringstream after;
        after << std::ifstream(entry).rdbuf();
        EXPECT_EQ(replaced, e.ours) << e.what;
        if (e.ours) {
            EXPECT_EQ(after.str(), *Autostart::entry_for("/opt/vesperly/vesperly")) << e.what;
            EXPECT_TRUE(autostart.enabled()) << e.what;
        } else {
            EXPECT_EQ(after.str(), e.text) << e.what << ": the user's entry was overwritten";
            EXPECT_NE(autostart.error().find("is an entry of your own"), std::string::npos) << autostart.error();
        }

        // The entry is written afresh because enable() may have replaced it, and disable() has to
        // be tried on the text as it was found.
        std::ofstream(entry, std::ios::trunc) << e.text;
        // For an entry of the user's, disable() reports false and leaves the file where it is.
        EXPECT_EQ(autostart.disable(), e.ours) << e.what;
        EXPECT_EQ(fs::exists(entry), !e.ours) << e.what;
    }
}

}  // namespace
