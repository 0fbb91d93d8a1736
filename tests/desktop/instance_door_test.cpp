// A later start of the program asks the running one through the instance lock's socket: it is
// answered once the running side takes the request, not at all by a running side that does not
// take it (within the time given), and never for another user.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <vector>

#include "desktop/instance_door.h"
#include "settings/instance_lock.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using desktop::InstanceDoor;
using desktop::Knock;
using settings::InstanceLock;

std::filesystem::path document() {
    return std::filesystem::temp_directory_path() /
           ("vesperly-door-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/settings.json");
}

TEST(InstanceDoor, AShowOrACheckIsAnsweredOnceTheLoopTakesIt) {
    const InstanceLock lock(document());
    ASSERT_EQ(lock.state(), InstanceLock::State::Held);
    std::atomic<int> wakes = 0;
    InstanceDoor door(lock.listening_fd(), [&] { ++wakes; });

    for (const Knock knock : {Knock::Show, Knock::Check}) {
        auto asked = std::async(std::launch::async, [&] {
            return desktop::knock(InstanceLock::name_for(document()), knock, 2s);
        });
        // The main loop is woken, takes the request, and only then the caller has its answer.
        const int before = wakes;
        const auto deadline = Clock::now() + 2s;
        while (wakes == before && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
        ASSERT_GT(wakes, before);
        EXPECT_EQ(asked.wait_for(100ms), std::future_status::timeout) << "answered before the loop took it";
        EXPECT_EQ(door.take_knocks(), std::vector<Knock>{knock});
        EXPECT_TRUE(asked.get());
    }
    EXPECT_TRUE(door.take_knocks().empty());
}

TEST(InstanceDoor, ALoopThatDoesNotTakeTheRequestCostsTheCallerOnlyTheTimeGiven) {
    const InstanceLock lock(document());
    ASSERT_EQ(lock.state(), InstanceLock::State::Held);
    InstanceDoor door(lock.listening_fd(), [] {});
    const auto begin = Clock::now();
    EXPECT_FALSE(desktop::knock(InstanceLock::name_for(document()), Knock::Show, 300ms));
    const auto took = Clock::now() - begin;
    EXPECT_GE(took, 290ms);
    EXPECT_LT(took, 1s);

    // A program that holds the lock without a door at all (one that hangs before its loop).
    const InstanceLock other(document().parent_path() / "other.json");
    EXPECT_FALSE(desktop::knock(InstanceLock::name_for(document().parent_path() / "other.json"), Knock::Show, 300ms));
    // Nobody holds the lock: no answer, at once.
    const auto alone = Clock::now();
    EXPECT_FALSE(desktop::knock(InstanceLock::name_for(document().parent_path() / "nobody.json"), Knock::Show, 2s));
    EXPECT_LT(Clock::now() - alone, 100ms);
}

TEST(InstanceDoor, AnotherUserIsHungUpOn) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to knock as another user";
    const InstanceLock lock(document());
    ASSERT_EQ(lock.state(), InstanceLock::State::Held);
    std::atomic<int> wakes = 0;
    InstanceDoor door(lock.listening_fd(), [&] { ++wakes; });
    const std::string name = InstanceLock::name_for(document());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As nobody: no answer, and quickly (the door hangs up).
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(3);
        const auto begin = Clock::now();
        const bool answered = desktop::knock(name, Knock::Show, 2s);
        _exit(answered ? 1 : (Clock::now() - begin < 1s ? 0 : 2));
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: not hung up on, 3: could not become nobody";
    EXPECT_EQ(wakes, 0);
    EXPECT_TRUE(door.take_knocks().empty());
}

}  // namespace
