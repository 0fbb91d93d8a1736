// The kernel's alarm-clock timers, for real: the program's own where it has the right (the tests
// run as root), and the helper's, as root and as nobody with and without the helper's file
// capability. Nothing here fires on the host: the instants are an hour ahead, except where the test
// waits a second for a timer to fire.
#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "../unit/as_nobody.h"
#include "io/file_handle.h"
#include "wake/helper_timer.h"
#include "wake/own_timer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using wake::Way;

constexpr int kRealtimeAlarm = 8;  // CLOCK_REALTIME_ALARM, as /proc tells it

std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// An alarm-clock timer one of a process's descriptors holds: the seconds until it fires.
struct Armed {
    int fd = -1;
    std::int64_t in_secs = 0;
};

// The process's alarm-clock timers, from /proc/PID/fdinfo.
std::vector<Armed> alarm_timers(pid_t pid) {
    std::vector<Armed> found;
    std::error_code error;
    const fs::path folder = fs::path("/proc") / std::to_string(pid) / "fdinfo";
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::smatch clock, value;
        if (!std::regex_search(text, clock, std::regex("clockid:\\s*(\\d+)")) || std::stoi(clock[1]) != kRealtimeAlarm)
            continue;
        Armed armed{std::stoi(entry.path().filename().string()), 0};
        if (std::regex_search(text, value, std::regex("it_value:\\s*\\((\\d+),"))) armed.in_secs = std::stoll(value[1]);
        found.push_back(armed);
    }
    return found;
}

// Waits until the way's descriptor has something, then takes it; up to `within`.
bool take_within(Way& way, std::chrono::milliseconds within = 5s) {
    pollfd p{way.fd(), POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(within.count())) <= 0) return false;
    way.take();
    return true;
}

bool pid_gone(pid_t pid) { return !fs::exists(fs::path("/proc") / std::to_string(pid)); }

// A copy of the helper in a folder nobody may enter, with or without the right to wake.
class HelperCopy {
public:
    explicit HelperCopy(bool with_right) {
        std::string pattern = (fs::temp_directory_path() / "vesperly-wake-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        dir_ = pattern;
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        fs::copy_file(VESPERLY_WAKE_HELPER, program());
        if (with_right) given_ = std::system(("setcap cap_wake_alarm+ep " + program().string() + " 2>/dev/null").c_str()) == 0;
    }
    ~HelperCopy() {
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }
    fs::path program() const { return dir_ / wake::kHelperName; }
    bool right_given() const { return given_; }

private:
    fs::path dir_;
    bool given_ = false;
};

bool running_as_root() { return ::geteuid() == 0; }

TEST(OwnTimer, IsArmedForTheInstantAndDisarmedWithoutOne) {
    if (!running_as_root()) GTEST_SKIP() << "needs the right to wake the computer";
    std::unique_ptr<wake::OwnTimer> timer = wake::OwnTimer::make();
    ASSERT_NE(timer, nullptr);
    timer->wake_at(now() + 3600);
    std::vector<Armed> armed = alarm_timers(::getpid());
    ASSERT_EQ(armed.size(), 1u);
    EXPECT_EQ(armed[0].fd, timer->fd());
    EXPECT_NEAR(static_cast<double>(armed[0].in_secs), 3600.0, 2.0);
    timer->wake_at(std::nullopt);
    EXPECT_TRUE(alarm_timers(::getpid()).empty()) << "a disarmed timer is closed";
    timer->wake_at(now() + 60);
    ASSERT_EQ(alarm_timers(::getpid()).size(), 1u);
    EXPECT_EQ(alarm_timers(::getpid())[0].fd, timer->fd()) << "the descriptor keeps its number";
    timer.reset();
    EXPECT_TRUE(alarm_timers(::getpid()).empty());
}

TEST(OwnTimer, IsNotThereWithoutTheRight) {
    EXPECT_EQ(testing_support::as_nobody([] { return wake::OwnTimer::make() == nullptr ? 0 : 1; }), 0);
}

TEST(HelperTimer, HoldsTheTimerForTheProgramAndEndsWithIt) {
    if (!running_as_root()) GTEST_SKIP() << "needs the right to wake the computer";
    std::unique_ptr<wake::HelperTimer> helper = wake::HelperTimer::start(VESPERLY_WAKE_HELPER);
    ASSERT_NE(helper, nullptr);
    ASSERT_TRUE(take_within(*helper));
    EXPECT_EQ(helper->standing(), Way::Standing::Works);
    const pid_t pid = helper->pid();
    EXPECT_TRUE(alarm_timers(::getpid()).empty()) << "the program holds a timer itself";

    helper->wake_at(now() + 3600);
    ASSERT_TRUE(take_within(*helper));  // "armed"
    std::vector<Armed> armed = alarm_timers(pid);
    ASSERT_EQ(armed.size(), 1u);
    EXPECT_NEAR(static_cast<double>(armed[0].in_secs), 3600.0, 2.0);
    helper->wake_at(std::nullopt);
    ASSERT_TRUE(take_within(*helper));
    EXPECT_TRUE(alarm_timers(pid).empty());

    helper.reset();
    EXPECT_TRUE(pid_gone(pid));
}

// As nobody, a helper is started and asked to wake an hour ahead; it answers how it stands (0:
// works, 1: refused, 2: could not start or no answer) and, working, its pid, then waits until the
// test has looked at it (a helper with a file capability is not nobody's to look into).
class AsNobody {
public:
    explicit AsNobody(const fs::path& program) {
        if (::pipe(told_) != 0 || ::pipe(looked_) != 0) return;
        child_ = testing_support::as_nobody_in_child([&] {
            std::unique_ptr<wake::HelperTimer> helper = wake::HelperTimer::start(program);
            if (!helper || !take_within(*helper)) return tell(2, 0);
            if (helper->standing() != Way::Standing::Works) return tell(1, 0);
            helper->wake_at(now() + 3600);
            if (!take_within(*helper)) return tell(2, 0);
            return tell(0, helper->pid());
        });
        ::close(told_[1]);
        ::close(looked_[0]);
        std::array<int, 2> heard{-1, 0};
        if (::read(told_[0], heard.data(), sizeof heard) == sizeof heard) {
            standing_ = heard[0];
            pid_ = heard[1];
        }
    }
    ~AsNobody() {
        ::close(looked_[1]);
        ::close(told_[0]);
        if (child_ > 0) ::waitpid(child_, nullptr, 0);
    }
    int standing() const { return standing_; }
    pid_t pid() const { return pid_; }

private:
    int tell(int standing, pid_t pid) {
        ::close(looked_[1]);  // the test's end: its close is the word that it has looked
        const std::array<int, 2> said{standing, pid};
        if (::write(told_[1], said.data(), sizeof said) != sizeof said) return 1;
        char done = 0;
        return ::read(looked_[0], &done, 1) >= 0 ? 0 : 1;
    }

    int told_[2] = {-1, -1};
    int looked_[2] = {-1, -1};
    pid_t child_ = 0;
    int standing_ = -1;
    pid_t pid_ = 0;
};

TEST(HelperTimer, AsAUserItWakesOnlyWithTheRightThePackageGivesIt) {
    const HelperCopy without(false);
    EXPECT_EQ(AsNobody(without.program()).standing(), 1);
    const HelperCopy with(true);
    if (!with.right_given()) GTEST_SKIP() << "setcap failed here (a file system without extended attributes?)";
    const AsNobody user(with.program());
    ASSERT_EQ(user.standing(), 0);
    const std::vector<Armed> armed = alarm_timers(user.pid());
    ASSERT_EQ(armed.size(), 1u);
    EXPECT_NEAR(static_cast<double>(armed[0].in_secs), 3600.0, 2.0);
}

// The test speaks to the helper itself, as a program that is not Vesperly could.
class HelperProtocol : public testing::Test {
protected:
    void SetUp() override {
        if (!running_as_root()) GTEST_SKIP() << "needs the right to wake the computer";
        std::array<int, 2> ends{};
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()), 0);
        ours_ = io::FileHandle(ends[0]);
        const io::FileHandle theirs(ends[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, theirs.get(), STDIN_FILENO);
        char* argv[] = {const_cast<char*>(VESPERLY_WAKE_HELPER), nullptr};
        char* env[] = {nullptr};
        ASSERT_EQ(::posix_spawn(&pid_, VESPERLY_WAKE_HELPER, &actions, nullptr, argv, env), 0);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(hear(), "ready");
    }
    void TearDown() override {
        ours_.close();
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }

    std::string ask(const std::string& message) {
        ::send(ours_.get(), message.data(), message.size(), MSG_NOSIGNAL);
        return hear();
    }
    std::string hear(std::chrono::milliseconds within = 5s) {
        pollfd p{ours_.get(), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(within.count())) <= 0) return "(nothing)";
        std::array<char, 64> buffer{};
        const ssize_t size = ::recv(ours_.get(), buffer.data(), buffer.size(), 0);
        return size > 0 ? std::string(buffer.data(), static_cast<std::size_t>(size)) : "(end)";
    }
    std::int64_t armed_in() {
        const std::vector<Armed> armed = alarm_timers(pid_);
        return armed.size() == 1 ? armed[0].in_secs : -1;
    }

    io::FileHandle ours_;
    pid_t pid_ = 0;
};

TEST_F(HelperProtocol, TakesOnlyWellFormedInstantsWithinBounds) {
    ASSERT_EQ(ask("at " + std::to_string(now() + 3600)), "armed");
    for (const std::string& bad : {std::string("at 12"), "at " + std::to_string(now() + 30 * 86400), std::string("at -5"),
                                   std::string("at 1e9"), std::string("reboot"), std::string(100, '7'),
                                   "at " + std::to_string(now() + 60) + " every 60"}) {
        EXPECT_EQ(ask(bad), "invalid") << bad;
    }
    EXPECT_NEAR(static_cast<double>(armed_in()), 3600.0, 5.0) << "a message it refused changed the timer";
    EXPECT_EQ(ask("off"), "off");
    EXPECT_TRUE(alarm_timers(pid_).empty());
}

TEST_F(HelperProtocol, SaysWhenTheWakeUpCame) {
    ASSERT_EQ(ask("at " + std::to_string(now() + 1)), "armed");
    EXPECT_EQ(hear(4s), "fired");
}

TEST_F(HelperProtocol, EndsWhenTheProgramCloses) {
    ours_.close();
    int status = -1;
    for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    pid_ = 0;
}

}  // namespace
