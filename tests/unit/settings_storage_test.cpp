/*
 * Checks how the settings document is found, loaded, saved and locked, using a real file system
 * rather than mocks. A typical save test lays out files, links or permissions in the fixture's
 * fresh directory, loads, passes the Found value of that load to a Saver, and then compares
 * contents, directory entries, mode bits or inode. That Found value ties loading to saving: it
 * decides whether the Saver writes at all and whether a rejected document is copied aside first.
 * Conditions that would spoil the test process itself, such as a full disk, a file size limit or a
 * killed lock holder, are set up in forked children that report back by exit status or through a
 * pipe.
 */
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "settings/document.h"
#include "settings/instance_lock.h"
#include "settings/resolved_path.h"
#include "settings/settings.h"
#include "settings/storage.h"

#include "as_nobody.h"

namespace {

namespace fs = std::filesystem;
using testing_support::as_nobody;
using testing_support::give_to_nobody;
using settings::Found;
using settings::Settings;

// A fresh directory for one test, removed with everything in it afterwards. Other users may enter
// it, so that a test can act as one.
class SettingsStorage : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string, and after the call it holds the real name.
        std::string pattern = (fs::temp_directory_path() / "vesperly-settings-XXXXXX").string();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its own directory.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // mkdtemp creates the directory with mode 0700. The wider 0755 lets another user enter and
        // list it, but not create files in it, which the tests of read-only folders and foreign
        // locks depend on.
        fs::permissions(dir_, fs::perms(0755));
        file_ = dir_ / "settings.json";
    }
    void TearDown() override {
        // The error_code overload keeps a failed clean-up from throwing out of TearDown and being
        // reported as a failure of the test.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::set<std::string> entries() const { return entries_of(dir_); }
    // Lists one level only, by bare name, and does not follow the entries: a dangling link, a FIFO
    // or a leftover temporary file shows up like any other name. Comparing the whole set is how
    // the tests notice files that should not be there.
    static std::set<std::string> entries_of(const fs::path& dir) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
        return names;
    }

    // Opening truncates an existing file but keeps its inode and permission bits, and it writes
    // through a symbolic link. Binary mode keeps the bytes exactly as given, which the
    // byte-for-byte comparisons need.
    static void put(const fs::path& path, std::string_view text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string, so a test that has to tell a missing
    // file from an empty one also looks at entries().
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Builds a new Saver for each call, as a program that saves once would. Tests of what one
    // Saver does over several saves construct their own and keep it. The default, Found::Nothing,
    // stands for a load that met no file.
    void save(const Settings& s, Found found = Found::Nothing) { settings::Saver(file_, found).save(s); }

    fs::path dir_;
    fs::path file_;
};

// Sets the process's file-creation mask for one scope.
class ScopedUmask {
public:
    // umask can only be read by setting it, so the one call both installs the new mask and yields
    // the old one to restore. The mask belongs to the whole process, hence the narrow scope around
    // a single save.
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    // A copy would restore the mask a second time, possibly after other code had changed it.
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

// stat follows links, so this is the mode of the final target. The mask 07777 drops the file type
// bits: a regular file's 0100644 becomes 0644, which can be compared with plain permission values.
mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// The inode tells two kinds of save apart: overwriting in place keeps it, while renaming a new
// file over the old one brings in the new file's inode.
ino_t inode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_ino;
}

// The number of a process that has ended.
pid_t ended_process() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and stdio buffers copied from the parent, so the test run's
    // output is not flushed twice. The other forked children in these tests leave the same way.
    if (child == 0) ::_exit(0);
    // Waiting reaps the child. Until then it would be a zombie whose number still exists, and a
    // check for a live process could take it for one.
    EXPECT_EQ(::waitpid(child, nullptr, 0), child);
    return child;
}

// What a child process running on a small disk reports; kCannotMount when this machine does not
// let the tests mount a file system.
constexpr int kCannotMount = 77;

// Runs `body` in a child process that sees a tmpfs of `bytes` mounted on `mount_point`, in a mount
// namespace of its own: nothing stays mounted, however the child ends. `body`'s result is the
// child's exit status.
int on_small_disk(const fs::path& mount_point, std::size_t bytes, const std::function<int()>& body) {
    // For 256 * 1024 bytes this gives "size=262144,mode=0755". The mode leaves the root of the new
    // file system writable by its owner only, so a normal user finds a folder it can enter but not
    // write.
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    const pid_t child = ::fork();
    if (child == 0) {
        // The order matters. The child first gets its own mount namespace, then marks every mount
        // in it private, and only then mounts. Where "/" is shared, leaving out the second step
        // would let the tmpfs spread back to the machine's own namespace. These calls need
        // privileges, so a refusal is reported as kCannotMount rather than as a failure.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            ::_exit(kCannotMount);
        }
        ::_exit(body());
    }
    int status = 0;
    // The test for a failed fork comes first, because waitpid with -1 would wait for any child at
    // all. A child that was killed by a signal has no exit status and also gives -1, which no
    // outcome of a body uses.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Fills the file system that holds `file` with it; true when the disk is full.
bool fill_disk(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    static const char block[4096] = {};
    // A short write still counts as progress, so the loop goes on until a write stores nothing
    // more. Whole blocks first and the remainder after them leave no free room behind.
    while (::write(fd, block, sizeof block) > 0) {
    }
    // errno is read before close, which may change it. Only ENOSPC counts as a full disk; a write
    // that stopped for another reason gives false.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

// Makes every fallocate of the calling process fail as on a file system that has none (FAT,
// some network file systems).
bool refuse_fallocate() {
    // The filter loads the number of the system call and compares it with SYS_fallocate. On a
    // match it goes on to the next instruction, which makes the call fail with EOPNOTSUPP;
    // otherwise it skips one instruction and reaches the one that allows the call. Other system
    // calls are therefore unaffected.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fallocate, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // A process without privileges may install a filter only after giving up the chance to gain
    // new ones, so that prctl comes first. Neither step can be undone and both pass to child
    // processes, so call this only in a process that ends with the test, as the child of
    // on_small_disk does.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A document with values that are easy to lose on the way through text: a label with quotes that
// need escaping, a negative time, a finished timer with nothing remaining. 0.25 is exact in
// binary, so the volume can be compared with == after a round trip.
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

// A valid document longer than the one of changed_settings().
std::string long_document() {
    // Twenty alarms with ids 0 to 19 make the text long. Used as the old content, it exposes a
    // save that writes shorter text over it and leaves the old tail behind.
    Settings s;
    for (int i = 0; i < 20; ++i) s.alarms.push_back({static_cast<std::uint64_t>(i), 7, 30, {}, true, "wake", false, "", 10, 10});
    return settings::write_document(s);
}

// The final path of a file, as the lock keys it and as `realpath -m` gives it: links followed,
// dangling ones too, "." and ".." taken out; a loop of links has none.
TEST_F(SettingsStorage, ResolvedPathFollowsEveryLink) {
    // The temporary directory may itself be reached through a link. Results are fully resolved, so
    // the expected paths must start from the canonical form and not from dir_.
    const fs::path real = fs::canonical(dir_);
    fs::create_directory(dir_ / "real");
    put(dir_ / "real" / "doc.json", "{}");
    const struct {
        const char* name;
        std::string target;
    } links[] = {
        {"absolute", (real / "real" / "doc.json").string()},
        {"relative", "real/doc.json"},
        {"chain", "relative"},
        {"dangling", "real/none.json"},
        {"far", "missing/deeper/x.json"},
        {"dots", "./real/../real/doc.json"},
        {"folder", "../" + real.filename().string() + "/real"},
        {"loop", "loop"},
    };
    // create_symlink does not look at its target, so dangling links and the link to itself are
    // made like the others. A relative target counts from the folder that holds the link, not from
    // the working directory.
    for (const auto& link : links) fs::create_symlink(link.target, dir_ / link.name);
    // For example, "chain" leads to "relative", which leads to real/doc.json. Parts that do not
    // exist are no error: "far" keeps its missing folders, and "none/.." cancels out. A loop gives
    // no path, whether it is the last part or, as in "loop/x", a folder on the way.
    const struct {
        fs::path path;
        std::optional<fs::path> resolved;
    } cases[] = {
        {dir_ / "absolute", real / "real" / "doc.json"},
        {dir_ / "relative", real / "real" / "doc.json"},
        {dir_ / "chain", real / "real" / "doc.json"},
        {dir_ / "dangling", real / "real" / "none.json"},
        {dir_ / "far", real / "missing" / "deeper" / "x.json"},
        {dir_ / "dots", real / "real" / "doc.json"},
        {dir_ / "folder" / "doc.json", real / "real" / "doc.json"},
        {dir_ / "folder" / ".." / "chain", real / "real" / "doc.json"},
        {dir_ / "none" / ".." / "real" / "doc.json", real / "real" / "doc.json"},
        {dir_ / "real" / "doc.json", real / "real" / "doc.json"},
        {dir_ / "loop", std::nullopt},
        {dir_ / "loop" / "x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(settings::resolve_links(c.path), c.resolved) << c.path;
}

// A system install keeps the user's files in the user's XDG folders; any other one beside itself.
TEST(SettingsPath, ASystemInstallUsesTheUsersFoldersAndAnyOtherItsOwn) {
    using settings::Places;
    struct Case {
        const char* executable;
        const char* config_home;
        const char* data_home;
        const char* home;
        std::optional<Places> places;
    };
    // What a system install gets when it has only a home folder to go by: the default XDG folders
    // below it. The last member, true here, marks folders that belong to the user and may have to
    // be made; make_folders acts on it.
    const Places in_home{"/home/ann/.config/vesperly/settings.json", "/home/ann/.local/share/vesperly/history.sqlite", true};
    // An XDG variable that is null, empty or relative is passed over in favour of the home folder,
    // and if that is missing or not absolute there is no place at all. One usable variable is not
    // enough: "/data" alone gives nothing, as the settings would have no folder. "/usr" must be
    // the whole first component, so "/usrx/bin" and "/work/usr" are ordinary installs. A bare
    // program name has no folder to be beside.
    const Case cases[] = {
        {"/usr/bin/vesperly", nullptr, nullptr, "/home/ann", in_home},
        {"/usr/local/bin/vesperly", "", "", "/home/ann", in_home},
        {"/usr/bin/vesperly", "relative", "also/relative", "/home/ann", in_home},
        {"/usr/bin/vesperly", "/cfg", "/data", nullptr, Places{"/cfg/vesperly/settings.json", "/data/vesperly/history.sqlite", true}},
        {"/usr/bin/vesperly", nullptr, "/data", nullptr, std::nullopt},
        {"/usr/bin/vesperly", nullptr, nullptr, "~", std::nullopt},
        {"/opt/x/bin/prog", "/cfg", "/data", "/home/ann", Places{"/opt/x/bin/settings.json", "/opt/x/bin/history.sqlite", false}},
        {"/home/ann/.local/share/vesperly/vesperly", nullptr, nullptr, "/home/ann",
         Places{"/home/ann/.local/share/vesperly/settings.json", "/home/ann/.local/share/vesperly/history.sqlite", false}},
        {"/usrx/bin/vesperly", nullptr, nullptr, "/home/ann", Places{"/usrx/bin/settings.json", "/usrx/bin/history.sqlite", false}},
        {"/work/usr/vesperly", nullptr, nullptr, "/home/ann", Places{"/work/usr/settings.json", "/work/usr/history.sqlite", false}},
        {"vesperly", nullptr, nullptr, "/home/ann", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settings::places_for(c.executable, c.config_home, c.data_home, c.home), c.places) << c.executable;
    }
}

// The user's folders are made as they are needed, private; a place that cannot be made is told.
TEST_F(SettingsStorage, TheUsersFoldersAreMadeWhenMissing) {
    const settings::Places places{dir_ / "cfg" / "vesperly" / "settings.json", dir_ / "data" / "vesperly" / "history.sqlite", true};
    // An empty result means success; otherwise the string says what went wrong.
    EXPECT_EQ(settings::make_folders(places), std::nullopt);
    for (const char* folder : {"cfg", "cfg/vesperly", "data", "data/vesperly"}) {
        // Each level that had to be made is checked, not just the last one, since an open parent
        // would let other users list what is in it.
        EXPECT_EQ(fs::status(dir_ / folder).permissions(), fs::perms::owner_all) << folder;
    }
    EXPECT_EQ(settings::make_folders(places), std::nullopt) << "there already";
    EXPECT_TRUE(fs::is_empty(dir_ / "cfg" / "vesperly"));

    // A regular file stands where a folder is needed, so nothing can be created below it. The text
    // looked for is the system's message for ENOTDIR.
    put(dir_ / "file", "");
    const settings::Places blocked{dir_ / "file" / "vesperly" / "settings.json", dir_ / "x" / "history.sqlite", true};
    const std::optional<std::string> why = settings::make_folders(blocked);
    ASSERT_TRUE(why.has_value());
    EXPECT_NE(why->find("Not a directory"), std::string::npos) << *why;
    // The same call with the last member false must create nothing, even though the folder is
    // missing.
    const settings::Places beside{dir_ / "none" / "settings.json", dir_ / "none" / "history.sqlite", false};
    EXPECT_EQ(settings::make_folders(beside), std::nullopt);
    EXPECT_FALSE(fs::exists(dir_ / "none")) << "an install beside itself has its folder";
}

TEST(SettingsPath, IsBesideTheRunningExecutable) {
    const auto path = settings::settings_path();
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->filename(), "settings.json");
    // equivalent compares device and inode, so two spellings of the same folder count as equal. It
    // needs both to exist, which the folder of a running program does.
    EXPECT_TRUE(fs::equivalent(path->parent_path(), fs::canonical("/proc/self/exe").parent_path()));
}

TEST_F(SettingsStorage, MissingFileGivesDefaults) {
    const settings::Loaded loaded = settings::load_from(file_);
    EXPECT_EQ(loaded.settings, Settings{});
    EXPECT_EQ(loaded.found, Found::Nothing);
    // Loading must not create the document or anything else; the first file appears with the first
    // save.
    EXPECT_TRUE(entries().empty());
}

TEST_F(SettingsStorage, SaveThenLoadRoundTripsAndLeavesOnlyTheDocument) {
    const Settings saved = changed_settings();
    save(saved);
    // The bytes are compared before loading back, so a mistake shared by writer and reader cannot
    // hide a file that differs from write_document.
    EXPECT_EQ(contents(file_), settings::write_document(saved));
    const settings::Loaded loaded = settings::load_from(file_);
    EXPECT_EQ(loaded.settings, saved);
    EXPECT_EQ(loaded.found, Found::Document);
    EXPECT_EQ(entries(), std::set<std::string>{"settings.json"});
}

TEST_F(SettingsStorage, SaveReplacesTheWholeOldContent) {
    // Leading white space makes the old file valid and far longer than the new text. A save that
    // did not cut the file to its new length would leave some of it at the end.
    put(file_, std::string(100000, ' ') + "{\"active_tab\": 3}");
    save(Settings{}, Found::Document);
    EXPECT_EQ(contents(file_), settings::write_document(Settings{}));
    EXPECT_EQ(entries(), std::set<std::string>{"settings.json"});
}

TEST_F(SettingsStorage, NewDocumentGetsReadWriteBitsLessTheUmask) {
    // For a mask of 022 the result is 0644, for 077 it is 0600 and for 0 it is 0666. The mask 0226
    // gives 0440: the new document is not even writable by its owner, yet the save that creates it
    // has to succeed.
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}, mode_t{0226}}) {
        // An existing document keeps its own bits, so each round has to start without one.
        fs::remove(file_);
        {
            ScopedUmask scoped(mask);
            save(Settings{});
        }
        EXPECT_EQ(mode_of(file_), 0666 & ~mask) << std::oct << mask;
    }
}

TEST_F(SettingsStorage, ExistingDocumentKeepsItsPermissionBits) {
    put(file_, "{\"active_tab\": 1}");
    // 0600 differs from the 0644 that a usual umask gives a new file, so a replacement that forgot
    // to carry the old bits over would show.
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
    save(changed_settings(), Found::Document);
    EXPECT_EQ(mode_of(file_), 0600u);
    EXPECT_EQ(settings::load_from(file_).settings, changed_settings());
}

TEST_F(SettingsStorage, DocumentBehindASymbolicLinkIsWrittenThroughIt) {
    const fs::path real = dir_ / "real.json";
    put(real, "{\"active_tab\": 1}");
    fs::create_symlink(real, file_);
    save(changed_settings(), settings::load_from(file_).found);
    // is_symlink looks at the entry itself. A save that renamed its new file onto the link's own
    // name would leave a regular file here and the old text in the target.
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(settings::load_from(real).settings, changed_settings());
}

// A settings.json that is a symbolic link (into a dotfiles folder, onto another drive) stays one:
// saves write where the link finally points, their temporary file beside that target. A link into
// a folder that does not exist (a drive not mounted, a folder not yet cloned) gives the defaults,
// and nothing is written in that run, not even once the folder appears.
TEST_F(SettingsStorage, SymbolicLinkStaysALinkWhereverItPoints) {
    const std::string before = long_document();
    const std::string after = settings::write_document(changed_settings());
    const fs::path elsewhere = dir_ / "elsewhere";
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name in the test folder, target
        std::string target;                                      // relative to the test folder
        bool target_exists;
        Found found;
    } cases[] = {
        {"to a file in another folder", {{"settings.json", (elsewhere / "real.json").string()}}, "elsewhere/real.json",
         true, Found::Document},
        {"a chain of relative links",
         {{"settings.json", "chain"}, {"chain", "elsewhere/../elsewhere/./real.json"}},
         "elsewhere/real.json",
         true,
         Found::Document},
        {"dangling, into a folder that exists", {{"settings.json", "elsewhere/new.json"}}, "elsewhere/new.json", false,
         Found::Nothing},
        {"dangling, through a dangling chain", {{"settings.json", "next"}, {"next", "elsewhere/new.json"}},
         "elsewhere/new.json", false, Found::Nothing},
        {"dangling, into a folder that does not exist", {{"settings.json", (dir_ / "drive" / "me.json").string()}},
         "drive/me.json", false, Found::Unreachable},
    };
    for (const auto& c : cases) {
        // Clears what the previous row left. remove_all deletes a link itself and not what it
        // points to, so the target's folder is emptied separately.
        for (const fs::path& old : {file_, dir_ / "chain", dir_ / "next", dir_ / "drive"}) fs::remove_all(old);
        fs::remove_all(elsewhere);
        fs::create_directory(elsewhere);
        for (const auto& [name, target] : c.links) fs::create_symlink(target, dir_ / name);
        const fs::path target = dir_ / c.target;
        if (c.target_exists) put(target, before);
        // Both listings are taken before the load, so that anything added by the load or by the
        // saves stands out.
        const std::set<std::string> names_here = entries();
        const std::set<std::string> names_elsewhere = entries_of(elsewhere);

        const settings::Loaded loaded = settings::load_from(file_);
        EXPECT_EQ(loaded.found, c.found) << c.what;
        EXPECT_EQ(loaded.settings, c.target_exists ? settings::load_from(target).settings : Settings{}) << c.what;
        // One Saver saves twice. For a dangling link the first save creates the target and the
        // second meets a file that was not there at load, and both must go through the link.
        settings::Saver saver(file_, loaded.found);
        saver.save(changed_settings());
        saver.save(changed_settings());

        for (const auto& [name, link_target] : c.links) {
            // If the link has been replaced by a file, this overload returns an empty path, which
            // fails the comparison instead of throwing and ending the whole test.
            std::error_code not_a_link;
            EXPECT_EQ(fs::read_symlink(dir_ / name, not_a_link), link_target) << c.what << ": " << name;
        }
        EXPECT_EQ(entries(), names_here) << c.what << ": a file appeared beside the link";
        if (c.found == Found::Unreachable) {
            EXPECT_FALSE(fs::exists(dir_ / "drive")) << c.what;
            fs::create_directory(dir_ / "drive");  // the drive is mounted while the program runs
            saver.save(changed_settings());
            EXPECT_TRUE(fs::is_empty(dir_ / "drive")) << c.what << ": a document the program never read was replaced";
            continue;
        }
        std::set<std::string> expected_elsewhere = names_elsewhere;
        // Inserting into a set changes nothing when the name is already there, so the same
        // expectation serves rows with and without an existing target.
        expected_elsewhere.insert(target.filename().string());
        EXPECT_EQ(entries_of(elsewhere), expected_elsewhere) << c.what << ": only the target, no temporary file";
        EXPECT_EQ(contents(target), after) << c.what;
    }
}

TEST_F(SettingsStorage, RejectedFilesGiveDefaultsAndStayUntouched) {
    // Dropping the last three bytes loses the end of the document, as if writing had stopped
    // early. What remains starts out like valid text.
    std::string cut(settings::write_document(changed_settings()));
    cut.resize(cut.size() - 3);
    // The faults range from no text at all, through wrong bytes and broken syntax, to a missing
    // field. Several rows hold a good active_tab, and the defaults are still expected: a document
    // is taken whole or not at all.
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
        {"a stray comma", "{\"active_tab\": 1,}"},
    };
    for (const auto& c : cases) {
        put(file_, c.text);
        const settings::Loaded loaded = settings::load_from(file_);
        EXPECT_EQ(loaded.settings, Settings{}) << c.what;
        EXPECT_EQ(loaded.found, Found::Rejected) << c.what;
        EXPECT_EQ(contents(file_), c.text) << c.what;
    }
}

TEST_F(SettingsStorage, DocumentBeyondTheSizeLimitIsRejectedUnread) {
    put(file_, "{\"active_tab\": 1}");
    fs::resize_file(file_, settings::kMaxDocumentSize + 1);  // sparse: nothing is written
    EXPECT_EQ(settings::load_from(file_).found, Found::Rejected);
}

// Out-of-range values come back as written: tab 9, volume 2.5 and a running timer with 20 seconds
// remaining out of 10. Loading only has to parse them, so code that uses loaded settings cannot
// count on sensible ranges.
TEST_F(SettingsStorage, LoadRepairsNothing) {
    put(file_, R"({"active_tab": 9, "audio_volume": 2.5, "timers": [{"id": 1, "label": "", "total_secs": 10,)"
               R"( "remaining_secs": 20, "state": "Running", "created_at": 0}]})");
    const Settings loaded = settings::load_from(file_).settings;
    EXPECT_EQ(loaded.active_tab, 9u);
    EXPECT_EQ(loaded.audio_volume, 2.5f);
    // A fatal check, because the lines below index the first timer.
    ASSERT_EQ(loaded.timers.size(), 1u);
    EXPECT_EQ(loaded.timers[0].state, model::TimerState::Running);
    EXPECT_EQ(loaded.timers[0].remaining_secs, 20u);
}

TEST_F(SettingsStorage, FailedSaveIsSilentAndCreatesNothing) {
    // This file serves twice: as a parent that is not a folder, and as a bystander whose content
    // must survive each failed save.
    put(dir_ / "plain", "x");
    using namespace std::string_literals;
    // The s suffix on the NUL row keeps the whole name. As a plain C string it would end at the
    // NUL, and the row would test a file called "settings" instead.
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
        EXPECT_NO_THROW(settings::Saver(c.path, Found::Nothing).save(changed_settings())) << c.what;
        EXPECT_EQ(entries(), std::set<std::string>{"plain"}) << c.what;
        EXPECT_EQ(contents(dir_ / "plain"), "x") << c.what;
    }
    // The case without any path stands apart because the table's paths are not optional.
    settings::Saver(std::nullopt, Found::Nothing).save(changed_settings());
    EXPECT_EQ(entries(), std::set<std::string>{"plain"}) << "no path";
}

// Anything but a regular file reads as absent, at once (a FIFO without a writer, a device that
// never ends), and no save replaces it.
TEST_F(SettingsStorage, WhatIsNotARegularFileIsNeitherReadNorReplaced) {
    // The makers are lambdas returning void because the ASSERT macros leave a function with a
    // plain return. The expected type is that of the entry itself, so a link to /dev/zero counts
    // as a link, not as a device.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        fs::file_type type;
    } cases[] = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, fs::file_type::fifo},
        {"directory", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory},
        {"symbolic link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         fs::file_type::symlink},
        {"symbolic link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
         fs::file_type::symlink},
        {"socket",
         [](const fs::path& p) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // The path must be shorter than the fixed field of the address, leaving at least one
             // zero byte from the initialisation to end it. A very long temporary directory would
             // fail here rather than bind a shortened name.
             ASSERT_LT(p.native().size(), sizeof address.sun_path);
             p.native().copy(address.sun_path, p.native().size());
             // Binding creates the socket's entry in the file system. Closing the descriptor does
             // not remove it, so it is still there for the load.
             ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         fs::file_type::socket},
    };
    for (const auto& c : cases) {
        fs::remove_all(file_);
        c.make(file_);
        const settings::Loaded loaded = settings::load_from(file_);
        EXPECT_EQ(loaded.settings, Settings{}) << c.what;
        EXPECT_EQ(loaded.found, Found::NotAFile) << c.what;
        save(changed_settings(), loaded.found);
        // symlink_status does not follow links, so a link that was replaced by a regular file is
        // noticed too.
        EXPECT_EQ(fs::symlink_status(file_).type(), c.type) << c.what;
        EXPECT_EQ(entries(), std::set<std::string>{"settings.json"}) << c.what;
    }
}

// One typo must not lose every alarm and timer: a rejected document is copied aside, byte for
// byte, before the first save replaces it, and no copy ever overwrites an earlier one.
TEST_F(SettingsStorage, RejectedDocumentIsKeptBeforeItIsReplaced) {
    // One trailing comma turns a good document with twenty alarms into a rejected one, the case
    // where losing it would hurt. The second text ends in a byte that is not UTF-8, so a copy that
    // went through text handling would differ.
    const std::string first = std::string(long_document()) + ",";
    const std::string second = "{\"active_tab\": 1, \"alarms\": [{\"id\": 1,}]}\n\xFF";
    const std::string users_own = "mine";

    put(file_, first);
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
    // The same Saver is used twice on purpose. Its first save copies the rejected text aside; by
    // the second, the file holds the program's own document, which needs no copy.
    settings::Saver saver(file_, settings::load_from(file_).found);
    saver.save(changed_settings());
    saver.save(Settings{});
    EXPECT_EQ(contents(dir_ / "settings.rejected.json"), first);
    EXPECT_EQ(mode_of(dir_ / "settings.rejected.json"), 0600u) << "the copy keeps the document's permission bits";
    EXPECT_EQ(contents(file_), settings::write_document(Settings{}));
    EXPECT_EQ(entries(), (std::set<std::string>{"settings.json", "settings.rejected.json"}))
        << "one copy per rejected document";

    put(file_, second);
    // With settings.rejected.json taken by the first copy and number 1 by a file of the user's,
    // the next copy must use number 2 and leave both as they are.
    put(dir_ / "settings.rejected.1.json", users_own);
    save(changed_settings(), settings::load_from(file_).found);
    EXPECT_EQ(contents(dir_ / "settings.rejected.json"), first);
    EXPECT_EQ(contents(dir_ / "settings.rejected.1.json"), users_own);
    EXPECT_EQ(contents(dir_ / "settings.rejected.2.json"), second);
    EXPECT_EQ(settings::load_from(file_).settings, changed_settings());

    // A rejected document that is gone by the first save leaves nothing to keep.
    put(file_, "{");
    // The load saw a rejected document, but the file is removed before the save. The Saver still
    // has to write the new one and not fail over the missing original.
    const Found found = settings::load_from(file_).found;
    fs::remove(file_);
    save(changed_settings(), found);
    // The document and the three files from before: settings.rejected.json and numbers 1 and 2. A
    // fourth rejected name would mean an empty copy had been made.
    EXPECT_EQ(entries().size(), 4u);
    EXPECT_EQ(settings::load_from(file_).settings, changed_settings());
}

// Start-up removes what the saves of programs that died left: regular files with exactly the names
// a save gives its temporary files, beside the document's final target, whose process has ended.
// A live program's save, and files of the user's own with similar names, stay.
TEST_F(SettingsStorage, OnlyTemporaryFilesOfEndedSavesAreRemovedAtLoad) {
    const std::string ended = std::to_string(ended_process());
    // The parent of the test process stays alive while the test runs, so its number stands for
    // another program in the middle of a save.
    const std::string alive = std::to_string(::getppid());
    const std::string own = std::to_string(::getpid());
    const fs::path elsewhere = dir_ / "elsewhere";
    fs::create_directory(elsewhere);
    put(elsewhere / "real.json", "{\"active_tab\": 1}");
    fs::create_symlink(elsewhere / "real.json", file_);

    // A removable name is the target's name, ".tmp-", a process number, a second number and a last
    // one. The last goes up to 15, so "-15" is removed and "-16" stays. Near misses stay too: a
    // missing or extra part, a leading zero as in "0456", a letter among the digits, process
    // number 0, or another file's name in front.
    const struct {
        std::string name;  // in the folder of the link's target
        bool removed;
    } cases[] = {
        {"real.json.tmp-" + ended + "-456-0", true},
        {"real.json.tmp-" + ended + "-1-15", true},
        {"real.json.tmp-" + own + "-1-0", true},  // an earlier program that had this one's number
        {"real.json.tmp-" + alive + "-456-0", false},
        {"real.json.tmp-", false},
        {"real.json.tmp-draft", false},
        {"real.json.tmp-" + ended + "-456", false},
        {"real.json.tmp-" + ended + "-456-16", false},
        {"real.json.tmp-" + ended + "-456-0-x", false},
        {"real.json.tmp-" + ended + "-0456-0", false},
        {"real.json.tmp-0-1-2", false},
        {"real.json.tmp-" + ended + "-4x6-0", false},
        {"real.json.tmpx", false},
        {"notes.json.tmp-draft", false},
        {"notes.json.tmp-" + ended + "-456-0", false},
        {"settings.json.tmp-" + ended + "-456-0", false},
    };
    for (const auto& c : cases) put(elsewhere / c.name, std::string(1000, 'x'));
    // Not regular files: kept.
    fs::create_directory(elsewhere / ("real.json.tmp-" + ended + "-2-3"));
    // The name fits, and following the link would lead to a regular file, so the entry itself has
    // to be examined for this one to stay.
    fs::create_symlink("real.json", elsewhere / ("real.json.tmp-" + ended + "-5-6"));
    // Beside the link, where no save of this document writes: kept.
    put(dir_ / ("settings.json.tmp-" + ended + "-7-8"), "");
    // The listing of dir_ at the end shows that these two survive, since the clean-up looks in the
    // target's folder and not in the link's.
    put(dir_ / "settings.json.tmp-draft", "");

    EXPECT_EQ(settings::load_from(file_).settings.active_tab, 1u);
    for (const auto& c : cases) EXPECT_EQ(!fs::exists(elsewhere / c.name), c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(elsewhere / ("real.json.tmp-" + ended + "-2-3")));
    EXPECT_TRUE(fs::is_symlink(elsewhere / ("real.json.tmp-" + ended + "-5-6")));
    EXPECT_EQ(entries(), (std::set<std::string>{"elsewhere", "settings.json", "settings.json.tmp-" + ended + "-7-8",
                                                "settings.json.tmp-draft"}));
}

TEST_F(SettingsStorage, SaveThatFailsMidwayLeavesNoTemporaryFileAndTheOldDocument) {
    const std::string before = long_document();
    put(file_, before);
    // The limits are set in a child because a lowered hard limit cannot be raised again without
    // privileges and would hold for the tests that follow.
    const pid_t child = ::fork();
    if (child == 0) {
        // Writes beyond 4 kB fail, as on a full disk.
        ::signal(SIGXFSZ, SIG_IGN);
        // A write past the limit sends SIGXFSZ, which kills the process by default. With the
        // signal ignored the write fails with an error instead, and the save has to deal with it.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        settings::Settings big;
        // A hundred timers make a text well beyond 4096 bytes, so the save fails after part of it
        // has been written.
        big.timers.resize(100);
        settings::Saver(file_, Found::Document).save(big);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(contents(file_), before);
    EXPECT_EQ(entries(), std::set<std::string>{"settings.json"});
}

// A normal user's read-only folder with a writable settings.json on a full disk: the document is
// overwritten in place, and a save that does not fit leaves it whole, byte for byte; once there
// is room again the next save succeeds. The same where the file system cannot reserve space.
TEST_F(SettingsStorage, FullDiskNeverCutsADocumentWrittenInPlace) {
    const std::string before = long_document();
    Settings bigger = changed_settings();
    bigger.timers.resize(200, bigger.timers.front());
    const std::string after = settings::write_document(bigger);
    // The new text must need whole new pages. With only a little growth it could fit in the unused
    // end of the last page, and the save would succeed even on a full disk.
    ASSERT_GT(after.size(), before.size() + 8192);

    const fs::path disk = dir_ / "disk";
    fs::create_directory(disk);
    // The checks run in a child, where a failed EXPECT would not reach the parent's result, so
    // each outcome is an exit status that also indexes the texts below. Count has to stay below
    // kCannotMount, 77, or the two could not be told apart.
    enum Outcome { Passed, NotFull, CutByAFailedSave, NotSavedWithRoom, NotInPlace, ExtraFiles, Count };
    const char* const outcomes[Count] = {"passed", "the disk could not be filled", "a failed save cut the document",
                                         "no save once there was room", "the document was replaced, not overwritten",
                                         "extra files"};
    for (const bool refused : {false, true}) {
        const int outcome = on_small_disk(disk, 256 * 1024, [&]() -> int {
            const fs::path file = disk / "settings.json";
            put(file, before);
            // The file goes to the other user but its folder does not. That user can write the
            // document but cannot create a temporary file beside it, which leaves overwriting in
            // place as the only way to save.
            give_to_nobody(file);
            const ino_t inode = inode_of(file);
            if (!fill_disk(disk / "filler")) return NotFull;
            // Returns 0 when the document was read as valid, whether or not the save succeeded,
            // since a failed save is silent. The callers find out by comparing the contents.
            const auto save_as_nobody = [&] {
                return as_nobody([&] {
                    // The filter has to be in place before the save, so it goes first; if it
                    // cannot be installed the run must not pass for one without fallocate.
                    if (refused && !refuse_fallocate()) return 1;
                    const settings::Loaded loaded = settings::load_from(file);
                    settings::Saver(file, loaded.found).save(bigger);
                    return loaded.found == Found::Document ? 0 : 1;
                });
            };
            // On the full disk the save is expected to fail and leave the old text. The filler is
            // removed only after that check, and the same save must then succeed.
            if (save_as_nobody() != 0 || contents(file) != before) return CutByAFailedSave;
            fs::remove(disk / "filler");
            if (save_as_nobody() != 0 || contents(file) != after) return NotSavedWithRoom;
            if (inode_of(file) != inode) return NotInPlace;
            if (entries_of(disk) != std::set<std::string>{"settings.json"}) return ExtraFiles;
            return Passed;
        });
        // This comes before the range check, which 77 would fail, so a machine that forbids
        // mounting skips the test instead of failing it.
        if (outcome == kCannotMount) GTEST_SKIP() << "this machine does not let the tests mount a tmpfs";
        ASSERT_TRUE(outcome >= 0 && outcome < Count) << "the child ended with " << outcome;
        EXPECT_EQ(outcome, Passed) << (refused ? "without fallocate: " : "") << outcomes[outcome];
    }
}

// What a normal user sets with permissions is respected: a file the user cannot write is never
// replaced, one that cannot be read is never replaced either, and a writable file in a folder the
// user cannot write is overwritten in place.
TEST_F(SettingsStorage, PermissionsAreRespectedForANormalUser) {
    if (!testing_support::can_take_nobodys_rights()) GTEST_SKIP() << "needs root to act as another user";
    const std::string valid = long_document();
    // What could not be read must not be replaced, even where writing is allowed, as with mode
    // 0200. The rejected file in a read-only folder stays as well: its copy would have to be
    // created in that folder, and without a copy it may not be overwritten. Only a valid, writable
    // document there gets the new text.
    const struct {
        const char* what;
        bool folder_writable;
        std::optional<mode_t> file_mode;  // none: no file
        std::string before;
        Found found;
        bool replaced;
    } cases[] = {
        {"read-only file", true, 0444, valid, Found::Document, false},
        {"file without read permission", true, 0200, valid, Found::Unreadable, false},
        {"file without any permission", true, 0000, valid, Found::Unreadable, false},
        {"read-only folder, writable file", false, 0644, valid, Found::Document, true},
        {"read-only folder, writable rejected file", false, 0644, "{\"active_tab\": 1,}", Found::Rejected, false},
        {"read-only folder, read-only file", false, 0444, valid, Found::Document, false},
        {"read-only folder, no file", false, std::nullopt, "", Found::Nothing, false},
    };
    const std::string after = settings::write_document(changed_settings());
    for (const auto& c : cases) {
        const fs::path folder = dir_ / "folder";
        const fs::path file = folder / "settings.json";
        fs::remove_all(folder);
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms(0755));
        // Ownership of the folder gives the other user the right to create and rename files in it.
        // Otherwise the folder stays with its creator and mode 0755 makes it read-only for that
        // user.
        if (c.folder_writable) give_to_nobody(folder);
        ino_t inode = 0;
        if (c.file_mode) {
            put(file, c.before);
            give_to_nobody(file);
            // The mode is set last, after the content has been written and the owner changed, so
            // that it is exactly what the row asks for when the load begins.
            fs::permissions(file, fs::perms(*c.file_mode));
            inode = inode_of(file);
        }

        const int found = as_nobody([&] {
            const settings::Loaded loaded = settings::load_from(file);
            // Anything but a valid document must come with default settings; 99 reports that it
            // did not.
            if (loaded.found != Found::Document && loaded.settings != Settings{}) return 99;
            settings::Saver saver(file, loaded.found);
            saver.save(changed_settings());
            saver.save(changed_settings());
            return static_cast<int>(loaded.found);
        });
        EXPECT_EQ(found, static_cast<int>(c.found)) << c.what;
        if (!c.file_mode) {
            EXPECT_TRUE(entries_of(folder).empty()) << c.what;
            continue;
        }
        EXPECT_EQ(entries_of(folder), std::set<std::string>{"settings.json"}) << c.what;
        // Read with the test's own root rights, which the mode bits do not stop, so even a file of
        // mode 0000 can be compared.
        EXPECT_EQ(contents(file), c.replaced ? after : c.before) << c.what;
        EXPECT_EQ(mode_of(file), *c.file_mode) << c.what;
        // This holds for each row that has a file: either nothing was written, or the folder
        // allowed no replacement and the text went into the same inode.
        EXPECT_EQ(inode_of(file), inode) << c.what << ": overwritten in place, not replaced";
    }
}

TEST_F(SettingsStorage, OneProgramHoldsTheDocumentLockAtATime) {
    if (!testing_support::can_take_nobodys_rights()) GTEST_SKIP() << "needs root to act as another user";
    using State = settings::InstanceLock::State;
    {
        // The inner scope sets the lock's lifetime: the checks inside it run against a held lock,
        // those after it against a released one.
        const settings::InstanceLock first(file_, std::nullopt);
        EXPECT_EQ(first.state(), State::Held);
        EXPECT_GE(first.listening_fd(), 0);
        // The second lock is refused although it is in the same process, so the lock belongs to
        // the object and not to the process.
        EXPECT_EQ(settings::InstanceLock(file_, std::nullopt).state(), State::Taken);
        // Another user's program does not take this user's lock for its own: it runs, told so.
        EXPECT_EQ(as_nobody([&] { return static_cast<int>(settings::InstanceLock(file_, std::nullopt).state()); }),
                  static_cast<int>(State::Squatted));
        // Another document in the same folder has a lock of its own, so the key is the file and
        // not the folder.
        EXPECT_EQ(settings::InstanceLock(dir_ / "other.json", std::nullopt).state(), State::Held) << "another document";
    }
    EXPECT_EQ(as_nobody([&] { return static_cast<int>(settings::InstanceLock(file_, std::nullopt).state()); }),
              static_cast<int>(State::Held))
        << "released with its holder; a read-only folder can be locked";
    EXPECT_TRUE(entries().empty()) << "the lock adds no file";
    EXPECT_EQ(settings::InstanceLock(dir_ / "missing" / "settings.json", std::nullopt).state(), State::Held)
        << "no folder is needed";
}

// The lock is on the document that is finally written: settings.json files that are links to one
// file share it, dangling links and chains of links too, however the path is written.
TEST_F(SettingsStorage, TheLockFollowsSymbolicLinksToTheDocument) {
    using State = settings::InstanceLock::State;
    for (const char* folder : {"a", "b", "c", "shared"}) fs::create_directory(dir_ / folder);
    // Folder a has a relative link, b an absolute one, and c a link to the link in b. All three
    // end at shared/real.json, which does not exist yet.
    fs::create_symlink("../shared/real.json", dir_ / "a" / "settings.json");
    fs::create_symlink(dir_ / "shared" / "real.json", dir_ / "b" / "settings.json");
    fs::create_symlink("../b/settings.json", dir_ / "c" / "settings.json");
    const fs::path others[] = {dir_ / "b" / "settings.json", dir_ / "c" / "settings.json", dir_ / "shared" / "real.json",
                               dir_ / "c" / ".." / "shared" / "." / "real.json"};
    // The round without the file has to come first, because the file made for the second round
    // stays.
    for (const bool exists : {false, true}) {
        if (exists) put(dir_ / "shared" / "real.json", "{}");
        // This lock is destroyed at the end of each round; if it were not released, the next
        // round's first lock could not be held.
        const settings::InstanceLock first(dir_ / "a" / "settings.json", std::nullopt);
        ASSERT_EQ(first.state(), State::Held);
        for (const fs::path& other : others) {
            EXPECT_EQ(settings::InstanceLock(other, std::nullopt).state(), State::Taken) << other << (exists ? "" : ", dangling");
        }
    }
}

// However the holder ends, even killed, the lock goes with it; a settings folder its user may not
// list still locks; and without any socket the program is told why.
TEST_F(SettingsStorage, TheLockEndsWithItsHolderAndNeedsNoFolderRights) {
    using State = settings::InstanceLock::State;
    // The pipe is the signal between the two processes: the child writes one byte once its lock is
    // settled, so the parent does not try the lock too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        // The lock lives on the child's stack while it waits in pause. SIGKILL runs no destructor,
        // so a release after it can only come from the kernel closing what the process had open.
        const settings::InstanceLock lock(file_, std::nullopt);
        const char held = lock.state() == State::Held ? 'y' : 'n';
        if (::write(ready[1], &held, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(held, 'y');
    EXPECT_EQ(settings::InstanceLock(file_, std::nullopt).state(), State::Taken);
    ::kill(holder, SIGKILL);
    // Once waitpid returns, the holder is gone and its descriptors are closed, so the next attempt
    // does not race with its end.
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
    EXPECT_EQ(settings::InstanceLock(file_, std::nullopt).state(), State::Held) << "a killed holder keeps no lock";

    const fs::path folder = dir_ / "private";
    fs::create_directory(folder);
    // Mode 0311 leaves other users the right to enter the folder but not to list or write it.
    fs::permissions(folder, fs::perms(0311));
    EXPECT_EQ(as_nobody([&] {
                  const settings::InstanceLock first(folder / "settings.json", std::nullopt);
                  // Both locks exist at the same time, so the second being Taken shows that the
                  // first really works in such a folder and not only that it reports Held.
                  const settings::InstanceLock second(folder / "settings.json", std::nullopt);
                  return first.state() == State::Held && second.state() == State::Taken ? 0 : 1;
              }),
              0)
        << "a folder without read permission";

    const pid_t limited = ::fork();
    if (limited == 0) {
        // With a limit of 0 each new descriptor fails with EMFILE, while those already open go on
        // working. The lock must report that error and offer no descriptor to listen on. The child
        // keeps the limit away from later tests.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_NOFILE, &none);
        const settings::InstanceLock lock(file_, std::nullopt);
        ::_exit(lock.state() == State::Unusable && lock.error() == EMFILE && lock.listening_fd() < 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(limited, &status, 0), limited);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no file descriptor left: unusable, with the reason";
}

}  // namespace
