// Later starts of the program and the command line ask the running one through its door: each is
// answered once the running side takes the request, in the form it asked; followers get a line at
// each change and none in between; many callers are heard at once, each with its own deadline; and
// nothing is said to or heard from another user, however it holds the lock's name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "desktop/instance_door.h"
#include "io/file_handle.h"
#include "settings/instance_lock.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using desktop::Command;
using desktop::InstanceDoor;
using desktop::Reached;
using launch::StatusForm;
using settings::DoorAddress;
using settings::InstanceLock;
namespace fs = std::filesystem;

class Door : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vesperly-door-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path document() const { return dir_ / "settings.json"; }
    std::vector<DoorAddress> doors(const std::optional<fs::path>& runtime = std::nullopt) const {
        return InstanceLock::doors_for(document(), runtime);
    }
    // Waits until the door has woken the loop more than `before` times.
    bool woken_after(int before) const {
        const auto deadline = Clock::now() + 20s;
        while (wakes_ <= before && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
        return wakes_ > before;
    }
    // A connection to the door that says nothing.
    io::FileHandle silent_caller() const {
        io::FileHandle fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const DoorAddress door = doors().front();
        EXPECT_EQ(::connect(fd.get(), door.get(), door.length), 0);
        return fd;
    }

    fs::path dir_;
    std::atomic<int> wakes_ = 0;
};

launch::StatusTexts texts(const std::string& tag) { return {"line " + tag, "{\"json\":\"" + tag + "\"}", "bar " + tag}; }

TEST_F(Door, ACommandIsAnsweredOnceTheLoopTakesIt) {
    const InstanceLock lock(document(), std::nullopt);
    ASSERT_EQ(lock.state(), InstanceLock::State::Held);
    InstanceDoor door(lock.listening_fd(), [&] { ++wakes_; });

    for (const Command command : {Command::Show, Command::Check, Command::NewTimer, Command::PomodoroToggle,
                                  Command::PomodoroSkip, Command::Quit}) {
        const int before = wakes_;
        auto asked = std::async(std::launch::async, [&] { return desktop::ask(doors(), desktop::request_for(command), 20s); });
        ASSERT_TRUE(woken_after(before));
        EXPECT_EQ(asked.wait_for(100ms), std::future_status::timeout) << "answered before the loop took it";
        EXPECT_EQ(door.take_commands(), std::vector<Command>{command});
        const desktop::Answer answer = asked.get();
        EXPECT_EQ(answer.reached, Reached::Answered);
        EXPECT_EQ(answer.line, "ok");
    }
    EXPECT_TRUE(door.take_commands().empty());
    EXPECT_EQ(door.status_wanted(), InstanceDoor::StatusWanted::No);
}

TEST_F(Door, TheStatusIsAnsweredInTheFormAsked) {
    const InstanceLock lock(document(), std::nullopt);
    InstanceDoor door(lock.listening_fd(), [&] { ++wakes_; });
    for (const StatusForm form : {StatusForm::Text, StatusForm::Json, StatusForm::Waybar}) {
        const int before = wakes_;
        auto asked = std::async(std::launch::async, [&] { return desktop::ask(doors(), desktop::status_request(form, false), 20s); });
        ASSERT_TRUE(woken_after(before));
        EXPECT_EQ(door.status_wanted(), InstanceDoor::StatusWanted::Now);
        door.give_status(texts("now"));
        const desktop::Answer answer = asked.get();
        EXPECT_EQ(answer.reached, Reached::Answered);
        EXPECT_EQ(answer.line, texts("now").in(form));
        EXPECT_EQ(door.status_wanted(), InstanceDoor::StatusWanted::No);
    }
    EXPECT_TRUE(door.take_commands().empty()) << "a status is no command";
}

// A follower gets the status at once, then a line only when its own form changed; the end of the
// program ends its stream.
TEST_F(Door, FollowersGetALineAtEachChangeAndNoneBetween) {
    std::optional<InstanceLock> lock(std::in_place, document(), std::nullopt);
    std::optional<InstanceDoor> door(std::in_place, lock->listening_fd(), [&] { ++wakes_; });
    std::mutex mutex;
    std::vector<std::string> json_lines;
    std::vector<std::string> bar_lines;
    const auto follower = [&](StatusForm form, std::vector<std::string>& lines) {
        return std::async(std::launch::async, [&, form] {
            return desktop::follow(doors(), desktop::status_request(form, true), 20s, [&](const std::string& line) {
                const std::lock_guard hold(mutex);
                lines.push_back(line);
                return true;
            });
        });
    };
    const auto count = [&](const std::vector<std::string>& lines) {
        const std::lock_guard hold(mutex);
        return lines.size();
    };
    const auto await_count = [&](const std::vector<std::string>& lines, std::size_t n) {
        const auto deadline = Clock::now() + 20s;
        while (count(lines) < n && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
        return count(lines) == n;
    };

    int before = wakes_;
    auto json = follower(StatusForm::Json, json_lines);
    ASSERT_TRUE(woken_after(before));
    ASSERT_EQ(door->status_wanted(), InstanceDoor::StatusWanted::Now) << "the first line is wanted at once";
    door->give_status(texts("a"));
    ASSERT_TRUE(await_count(json_lines, 1));
    EXPECT_EQ(door->status_wanted(), InstanceDoor::StatusWanted::IfChanged);

    before = wakes_;
    auto bar = follower(StatusForm::Waybar, bar_lines);
    ASSERT_TRUE(woken_after(before));
    door->give_status(texts("a"));
    ASSERT_TRUE(await_count(bar_lines, 1));

    // Only the JSON changes: its followers get a line, the status bar's do not.
    launch::StatusTexts changed = texts("a");
    changed.json = "{\"json\":\"b\"}";
    door->give_status(changed);
    ASSERT_TRUE(await_count(json_lines, 2));
    door->give_status(changed);
    door->give_status(texts("c"));
    ASSERT_TRUE(await_count(json_lines, 3));
    ASSERT_TRUE(await_count(bar_lines, 2));
    std::this_thread::sleep_for(50ms);
    {
        const std::lock_guard hold(mutex);
        EXPECT_EQ(json_lines, (std::vector<std::string>{texts("a").json, changed.json, texts("c").json}));
        EXPECT_EQ(bar_lines, (std::vector<std::string>{texts("a").waybar, texts("c").waybar}));
    }

    door.reset();
    lock.reset();
    EXPECT_EQ(json.get(), Reached::Answered);
    EXPECT_EQ(bar.get(), Reached::Answered);
}

// A run that hands over to another in the same process hands over its door as it stands: the
// lock's socket is kept (no later start can take the lock meanwhile), a follower goes on getting
// a line at each change and no line twice, a command not yet taken is taken once by the next run,
// a status asked for is answered, and a caller halfway through its request is heard to its end.
TEST_F(Door, ADoorHandedOverKeepsTheLockAndEveryCaller) {
    std::optional<InstanceLock> lock(std::in_place, document(), std::nullopt);
    ASSERT_EQ(lock->state(), InstanceLock::State::Held);
    std::optional<InstanceDoor> earlier(std::in_place, lock->listening_fd(), [&] { ++wakes_; });
    std::mutex mutex;
    std::vector<std::string> lines;
    int before = wakes_;
    auto follower = std::async(std::launch::async, [&] {
        return desktop::follow(doors(), desktop::status_request(StatusForm::Json, true), 20s, [&](const std::string& l) {
            const std::lock_guard hold(mutex);
            lines.push_back(l);
            return true;
        });
    });
    ASSERT_TRUE(woken_after(before));
    earlier->give_status(texts("a"));
    const auto got = [&](std::size_t n) {
        const auto deadline = Clock::now() + 20s;
        for (;;) {
            {
                const std::lock_guard hold(mutex);
                if (lines.size() >= n || Clock::now() > deadline) return lines.size() == n;
            }
            std::this_thread::sleep_for(1ms);
        }
    };
    ASSERT_TRUE(got(1));
    before = wakes_;
    auto shown = std::async(std::launch::async, [&] { return desktop::ask(doors(), "show", 20s); });
    ASSERT_TRUE(woken_after(before));
    before = wakes_;
    auto status = std::async(std::launch::async, [&] { return desktop::ask(doors(), "status waybar", 20s); });
    ASSERT_TRUE(woken_after(before));
    io::FileHandle halfway = silent_caller();
    ASSERT_EQ(::send(halfway.get(), "pomodoro ", 9, 0), 9);
    std::this_thread::sleep_for(50ms);

    std::vector<InstanceDoor::Handed> handed = earlier->hand_over();
    earlier.reset();
    EXPECT_EQ(handed.size(), 4u);
    std::vector<int> inherited{::dup(lock->listening_fd())};
    const InstanceLock kept(document(), std::nullopt, inherited);
    EXPECT_EQ(kept.state(), InstanceLock::State::Held);
    EXPECT_TRUE(inherited.empty()) << "the lock took its socket";
    lock.reset();
    EXPECT_EQ(InstanceLock(document(), std::nullopt).state(), InstanceLock::State::Taken) << "never free meanwhile";

    InstanceDoor later(kept.listening_fd(), [&] { ++wakes_; }, std::move(handed));
    std::vector<Command> taken;
    const auto take = [&](std::size_t n) {
        const auto deadline = Clock::now() + 20s;
        while (taken.size() < n && Clock::now() < deadline) {
            for (const Command c : later.take_commands()) taken.push_back(c);
            std::this_thread::sleep_for(1ms);
        }
    };
    take(1);
    EXPECT_EQ(taken, std::vector<Command>{Command::Show});
    EXPECT_EQ(shown.get().line, "ok");
    ASSERT_EQ(::send(halfway.get(), "skip\n", 5, 0), 5);
    take(2);
    EXPECT_EQ(taken, (std::vector<Command>{Command::Show, Command::PomodoroSkip}));
    EXPECT_EQ(later.status_wanted(), InstanceDoor::StatusWanted::Now);
    later.give_status(texts("a"));
    EXPECT_EQ(status.get().line, texts("a").waybar);
    later.give_status(texts("b"));
    ASSERT_TRUE(got(2));
    std::this_thread::sleep_for(50ms);
    {
        const std::lock_guard hold(mutex);
        EXPECT_EQ(lines, (std::vector<std::string>{texts("a").json, texts("b").json})) << "no line twice";
    }
    EXPECT_TRUE(later.take_commands().empty()) << "each command once";
    halfway = {};
    EXPECT_EQ(follower.wait_for(0ms), std::future_status::timeout) << "still following";
}

// Descriptors that are not the lock's (another socket, a pipe) are not taken for it: the lock is
// taken as a start takes it, and they are left as they are.
TEST_F(Door, OnlyTheLocksOwnInheritedSocketIsKept) {
    const InstanceLock held(document(), std::nullopt);
    const InstanceLock other(dir_ / "other.json", std::nullopt);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    std::vector<int> inherited{pipe_ends[0], ::dup(other.listening_fd())};
    const std::vector<int> given = inherited;
    {
        const InstanceLock taken(document(), std::nullopt, inherited);
        EXPECT_EQ(taken.state(), InstanceLock::State::Taken) << "the one that holds it still holds it";
    }
    EXPECT_EQ(inherited, given);
    for (const int fd : inherited) EXPECT_GE(::fcntl(fd, F_GETFD), 0) << "left open";
    for (const int fd : inherited) ::close(fd);
    ::close(pipe_ends[1]);
}

// Twenty callers that connect and never say anything, and a hundred more than the door holds at
// once, keep no one else waiting: a later start is answered as soon as the loop takes it.
TEST_F(Door, SilentCallersKeepNoOneElseWaiting) {
    const InstanceLock lock(document(), std::nullopt);
    InstanceDoor door(lock.listening_fd(), [&] { ++wakes_; });
    for (const std::size_t silent : {std::size_t{20}, InstanceDoor::kMaxCallers + 100}) {
        std::vector<io::FileHandle> callers;
        for (std::size_t i = 0; i < silent; ++i) callers.push_back(silent_caller());
        auto asked = std::async(std::launch::async, [&] { return desktop::ask(doors(), "show", 900ms); });
        const auto deadline = Clock::now() + 900ms;
        std::vector<Command> taken;
        while (taken.empty() && Clock::now() < deadline) {
            taken = door.take_commands();
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(taken, std::vector<Command>{Command::Show}) << silent << " silent callers";
        EXPECT_EQ(asked.get().reached, Reached::Answered) << silent << " silent callers";
    }
}

TEST_F(Door, WhatIsNotAKnownRequestIsHungUpOn) {
    const InstanceLock lock(document(), std::nullopt);
    InstanceDoor door(lock.listening_fd(), [&] { ++wakes_; });
    const std::string cases[] = {"", "Show", "show ", "show\nshow", "status", "status xml", "follow",
                                 std::string(desktop::kMaxRequest, 'x'), std::string(5000, 'y')};
    for (const std::string& request : cases) {
        const auto begin = Clock::now();
        EXPECT_EQ(desktop::ask(doors(), request, 5s).reached, Reached::NotUnderstood) << request.substr(0, 20);
        EXPECT_LT(Clock::now() - begin, 3s) << "not hung up on: " << request.substr(0, 20);
    }
    EXPECT_TRUE(door.take_commands().empty());
    EXPECT_EQ(door.status_wanted(), InstanceDoor::StatusWanted::No);
}

TEST_F(Door, ALoopThatDoesNotTakeTheRequestCostsTheCallerOnlyTheTimeGiven) {
    const InstanceLock lock(document(), std::nullopt);
    InstanceDoor door(lock.listening_fd(), [] {});
    const auto begin = Clock::now();
    EXPECT_EQ(desktop::ask(doors(), "show", 300ms).reached, Reached::NoAnswer);
    const auto took = Clock::now() - begin;
    EXPECT_GE(took, 290ms);
    EXPECT_LT(took, 2s);

    // A program that holds the lock without a door at all (one that hangs before its loop).
    const fs::path other = dir_ / "other.json";
    const InstanceLock held(other, std::nullopt);
    EXPECT_EQ(desktop::ask(InstanceLock::doors_for(other, std::nullopt), "show", 300ms).reached, Reached::NoAnswer);
    // Nobody holds the lock: no answer, at once.
    const auto alone = Clock::now();
    EXPECT_EQ(desktop::ask(InstanceLock::doors_for(dir_ / "nobody.json", std::nullopt), "show", 2s).reached,
              Reached::NotRunning);
    EXPECT_LT(Clock::now() - alone, 1s) << "not the time given";
}

// Runs `body` in a child with nobody's rights; its exit status.
int as_nobody(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(120);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Door, AnotherUserIsHungUpOn) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to call as another user";
    const InstanceLock lock(document(), std::nullopt);
    InstanceDoor door(lock.listening_fd(), [&] { ++wakes_; });
    const int status = as_nobody([&] {
        const auto begin = Clock::now();
        const desktop::Answer answer = desktop::ask(doors(), "show", 2s);
        // The caller does not trust a listener of another user either.
        if (answer.reached != Reached::Stranger) return 1;
        return Clock::now() - begin < 1s ? 0 : 2;
    });
    EXPECT_EQ(status, 0) << "1: asked, 2: not at once, 120: could not become nobody";
    EXPECT_EQ(wakes_, 0);
    EXPECT_TRUE(door.take_commands().empty());
}

// A local user (nobody) binds the lock's name first. Without a runtime folder the program is told,
// and runs; with one, the lock and the door move there, out of anyone else's reach, and later
// starts and the command line find them.
// A process of nobody's that holds a name in the abstract namespace and never takes a caller.
class Squatter {
public:
    explicit Squatter(const std::string& name) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(120);
            const io::FileHandle fd(::socket(AF_UNIX, SOCK_STREAM, 0));
            const DoorAddress door = DoorAddress::abstract(name);
            const char bound = ::bind(fd.get(), door.get(), door.length) == 0 && ::listen(fd.get(), 4) == 0 ? 'y' : 'n';
            if (::write(ready[1], &bound, 1) != 1) _exit(1);
            ::pause();
            _exit(0);
        }
        ::close(ready[1]);
        char bound = 0;
        bound_ = ::read(ready[0], &bound, 1) == 1 && bound == 'y';
        ::close(ready[0]);
    }
    ~Squatter() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Squatter(const Squatter&) = delete;
    Squatter& operator=(const Squatter&) = delete;
    bool bound() const { return bound_; }

private:
    pid_t pid_ = -1;
    bool bound_ = false;
};

// A local user (nobody) binds the lock's name first. Without a runtime folder the program is told,
// and runs; with one, the lock and the door move there, out of anyone else's reach, and later
// starts and the command line find them, also once the squatter's queue is full.
TEST_F(Door, ANameSquattedByAnotherUserMovesTheDoorToTheRuntimeFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to squat as another user";
    const Squatter squatter(InstanceLock::name_for(document()));
    ASSERT_TRUE(squatter.bound());

    EXPECT_EQ(InstanceLock(document(), std::nullopt).state(), InstanceLock::State::Squatted);
    EXPECT_EQ(desktop::ask(doors(), "show", 1s).reached, Reached::Stranger);

    // A runtime folder as short as a real one (/run/user/UID).
    const fs::path xdg = fs::path("/tmp") / ("vd-" + std::to_string(getpid()));
    fs::create_directory(xdg);
    fs::permissions(xdg, fs::perms::owner_all);
    const std::optional<fs::path> runtime = settings::runtime_folder(xdg.c_str(), true);
    ASSERT_TRUE(runtime.has_value());
    {
        const InstanceLock lock(document(), runtime);
        ASSERT_EQ(lock.state(), InstanceLock::State::Held) << std::strerror(lock.error());
        InstanceDoor door(lock.listening_fd(), [&] { ++wakes_; });
        const InstanceLock second(document(), runtime);
        EXPECT_EQ(second.state(), InstanceLock::State::Taken);
        // A run taken over keeps the socket file and the lock file it inherits.
        std::vector<int> inherited;
        for (const int fd : lock.descriptors()) inherited.push_back(::dup(fd));
        ASSERT_EQ(inherited.size(), 2u);
        const InstanceLock kept(document(), runtime, inherited);
        EXPECT_EQ(kept.state(), InstanceLock::State::Held);
        EXPECT_TRUE(inherited.empty());
        // The squatter's queue fills up.
        std::vector<io::FileHandle> queued;
        for (int i = 0; i < 8; ++i) {
            io::FileHandle fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0));
            ::connect(fd.get(), doors().front().get(), doors().front().length);
            queued.push_back(std::move(fd));
        }
        auto asked = std::async(std::launch::async, [&] { return desktop::ask({second.door()}, "show", 20s); });
        auto command = std::async(std::launch::async, [&] { return desktop::ask(doors(runtime), "quit", 20s); });
        std::vector<Command> taken;
        const auto deadline = Clock::now() + 20s;
        while (taken.size() < 2 && Clock::now() < deadline) {
            for (const Command c : door.take_commands()) taken.push_back(c);
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(taken.size(), 2u);
        EXPECT_EQ(asked.get().reached, Reached::Answered);
        EXPECT_EQ(command.get().reached, Reached::Answered);
    }
    EXPECT_EQ(InstanceLock(document(), runtime).state(), InstanceLock::State::Held) << "released with its holder";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(*runtime)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{InstanceLock::name_for(document()).substr(9, 32) + ".lock"})
        << "the socket file goes with its holder";
    fs::remove_all(xdg);
}

TEST(RuntimeFolder, OnlyAFolderOfTheUsersOwnCounts) {
    const fs::path dir = fs::temp_directory_path() / ("vesperly-runtime-" + std::to_string(getpid()));
    fs::create_directories(dir / "open");
    fs::create_directories(dir / "private");
    fs::permissions(dir / "open", fs::perms(0755));
    fs::permissions(dir / "private", fs::perms(0700));
    fs::create_directory_symlink(dir / "private", dir / "link");
    EXPECT_EQ(settings::runtime_folder(nullptr, true), std::nullopt);
    EXPECT_EQ(settings::runtime_folder("", true), std::nullopt);
    EXPECT_EQ(settings::runtime_folder("relative", true), std::nullopt);
    EXPECT_EQ(settings::runtime_folder((dir / "open").c_str(), true), std::nullopt) << "others may enter";
    EXPECT_EQ(settings::runtime_folder((dir / "missing").c_str(), true), std::nullopt);
    EXPECT_EQ(settings::runtime_folder((dir / "link").c_str(), true), std::nullopt) << "a link";
    EXPECT_EQ(settings::runtime_folder((dir / "private").c_str(), false), std::nullopt) << "not made when not asked";
    EXPECT_EQ(settings::runtime_folder((dir / "private").c_str(), true), dir / "private" / "vesperly");
    EXPECT_EQ(fs::status(dir / "private" / "vesperly").permissions(), fs::perms::owner_all);
    EXPECT_EQ(settings::runtime_folder((dir / "private").c_str(), false), dir / "private" / "vesperly");
    fs::permissions(dir / "private" / "vesperly", fs::perms(0750));
    EXPECT_EQ(settings::runtime_folder((dir / "private").c_str(), true), std::nullopt) << "its folder opened to others";
    fs::remove_all(dir);
}

}  // namespace
