#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "settings/document.h"
#include "settings/settings.h"
#include "settings/storage.h"

namespace {

namespace fs = std::filesystem;
using settings::Settings;

// A fresh directory for one test, removed with everything in it afterwards.
class SettingsStorage : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vesperly-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        file_ = dir_ / "settings.json";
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

    static void put(const fs::path& path, std::string_view text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
    fs::path file_;
};

// Sets the process's file-creation mask for one scope.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

Settings changed_settings() {
    Settings s;
    s.active_tab = 2;
    model::Timer timer;
    timer.id = 4;
    timer.label = "pasta \"al dente\"";
    timer.total_secs = 600;
    timer.remaining_secs = 0;
    timer.state = model::TimerState::Finished;
    timer.created_at = -5;
    s.timers.push_back(timer);
    s.next_timer_id = 5;
    s.pomodoro_chain = {pomodoro::Activity::Study};
    s.audio_volume = 0.25f;
    return s;
}

TEST(SettingsPath, IsBesideTheRunningExecutable) {
    const auto path = settings::settings_path();
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->filename(), "settings.json");
    EXPECT_TRUE(fs::equivalent(path->parent_path(), fs::canonical("/proc/self/exe").parent_path()));
}

TEST_F(SettingsStorage, MissingFileGivesDefaults) {
    EXPECT_EQ(settings::load_from(file_), Settings{});
    EXPECT_TRUE(entries().empty());
}

TEST_F(SettingsStorage, SaveThenLoadRoundTripsAndLeavesOnlyTheDocument) {
    const Settings saved = changed_settings();
    settings::save_to(file_, saved);
    EXPECT_EQ(contents(file_), settings::write_document(saved));
    EXPECT_EQ(settings::load_from(file_), saved);
    EXPECT_EQ(entries(), std::set<std::string>{"settings.json"});
}

TEST_F(SettingsStorage, SaveReplacesTheWholeOldContent) {
    put(file_, std::string(100000, ' ') + "{\"active_tab\": 3}");
    settings::save_to(file_, Settings{});
    EXPECT_EQ(contents(file_), settings::write_document(Settings{}));
    EXPECT_EQ(entries(), std::set<std::string>{"settings.json"});
}

TEST_F(SettingsStorage, NewDocumentGetsReadWriteBitsLessTheUmask) {
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}, mode_t{0226}}) {
        fs::remove(file_);
        {
            ScopedUmask scoped(mask);
            settings::save_to(file_, Settings{});
        }
        EXPECT_EQ(mode_of(file_), 0666 & ~mask) << std::oct << mask;
    }
}

TEST_F(SettingsStorage, ExistingDocumentKeepsItsPermissionBits) {
    put(file_, "{}");
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
    settings::save_to(file_, changed_settings());
    EXPECT_EQ(mode_of(file_), 0600u);
    EXPECT_EQ(settings::load_from(file_), changed_settings());
}

TEST_F(SettingsStorage, DocumentBehindASymbolicLinkIsWrittenThroughIt) {
    const fs::path real = dir_ / "real.json";
    put(real, "{}");
    fs::create_symlink(real, file_);
    settings::save_to(file_, changed_settings());
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(settings::load_from(real), changed_settings());
}

TEST_F(SettingsStorage, UnreadableOrRejectedFilesGiveDefaultsAndStayUntouched) {
    std::string cut(settings::write_document(changed_settings()));
    cut.resize(cut.size() - 3);
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"white space only", "  \n"},
        {"byte-order mark only", "\xEF\xBB\xBF"},
        {"byte-order mark before a valid document", "\xEF\xBB\xBF{\"active_tab\": 1}"},
        {"not UTF-8", "{\"active_tab\": 1, \"x\": \"\xE9t\xE9\"}"},
        {"cut short by an interrupted write", cut},
        {"without active_tab", "{\"audio_muted\": true}"},
    };
    for (const auto& c : cases) {
        put(file_, c.text);
        EXPECT_EQ(settings::load_from(file_), Settings{}) << c.what;
        EXPECT_EQ(contents(file_), c.text) << c.what;
    }

    fs::remove(file_);
    fs::create_directory(file_);
    EXPECT_EQ(settings::load_from(file_), Settings{}) << "a directory in the document's place";
}

TEST_F(SettingsStorage, LoadRepairsNothing) {
    put(file_, R"({"active_tab": 9, "audio_volume": 2.5, "timers": [{"id": 1, "label": "", "total_secs": 10,)"
               R"( "remaining_secs": 20, "state": "Running", "created_at": 0}]})");
    const Settings loaded = settings::load_from(file_);
    EXPECT_EQ(loaded.active_tab, 9u);
    EXPECT_EQ(loaded.audio_volume, 2.5f);
    ASSERT_EQ(loaded.timers.size(), 1u);
    EXPECT_EQ(loaded.timers[0].state, model::TimerState::Running);
    EXPECT_EQ(loaded.timers[0].remaining_secs, 20u);
}

TEST_F(SettingsStorage, FailedSaveIsSilentAndCreatesNothing) {
    put(dir_ / "plain", "x");
    using namespace std::string_literals;
    const struct {
        const char* what;
        fs::path path;
    } cases[] = {
        {"directory does not exist", dir_ / "missing" / "settings.json"},
        {"parent is a regular file", dir_ / "plain" / "settings.json"},
        {"path with a NUL byte", dir_ / "settings\0.json"s},
        {"path is a directory", dir_},
        {"empty path", fs::path()},
    };
    for (const auto& c : cases) {
        EXPECT_NO_THROW(settings::save_to(c.path, changed_settings())) << c.what;
        EXPECT_EQ(entries(), std::set<std::string>{"plain"}) << c.what;
        EXPECT_EQ(contents(dir_ / "plain"), "x") << c.what;
    }
}

}  // namespace
