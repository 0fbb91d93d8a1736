// Reaching the session bus: a bus that answers, none at all, and one that takes the connection and
// never answers (which must cost no more than the time given).
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "desktop/bus.h"
#include "io/file_handle.h"
#include "private_bus.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using desktop::Bus;
using testing_support::PrivateBus;
using testing_support::SessionBusVariable;

// A temporary folder for sockets, removed at the end.
struct Folder {
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesperly-desktop-XXXXXX").string();
        // If no folder could be made, path stays empty and there is nothing for the destructor to
        // remove.
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

TEST(SessionBus, ABusThatAnswersIsReady) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    Bus::Opened opened = Bus::open_session(300ms);
    EXPECT_EQ(opened.reach, Bus::Reach::Ready);
    ASSERT_TRUE(opened.bus.has_value());
    EXPECT_TRUE(opened.bus->connected());
    EXPECT_GE(opened.bus->fd(), 0);
    EXPECT_TRUE(opened.bus->process());
}

TEST(SessionBus, NoBusIsAbsentAtOnce) {
    const Folder folder;
    // The folder is new and holds no such socket, so connecting fails immediately. The limit of
    // 100 ms below is well under the 300 ms allowed, which shows that the time was not waited out.
    const SessionBusVariable variable("unix:path=" + (folder.path / "nothing").string());
    const auto begin = Clock::now();
    const Bus::Opened opened = Bus::open_session(300ms);
    EXPECT_EQ(opened.reach, Bus::Reach::Absent);
    EXPECT_FALSE(opened.bus.has_value());
    EXPECT_LT(Clock::now() - begin, 100ms);
}

TEST(SessionBus, ABusThatNeverAnswersCostsOnlyTheTimeGiven) {
    // Something listens and takes connections into its queue, but never says a word.
    const Folder folder;
    const std::string path = (folder.path / "silent").string();
    const io::FileHandle listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the copy stops one byte short of the array, so the path stays
    // terminated. A longer path would be cut off.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The kernel completes connections into this queue without an accept(), so the client gets
    // connected and then waits for an answer that never comes.
    ASSERT_EQ(::listen(listener.get(), 8), 0);
    const SessionBusVariable variable("unix:path=" + path);

    const auto begin = Clock::now();
    const Bus::Opened opened = Bus::open_session(300ms);
    const auto took = Clock::now() - begin;
    EXPECT_EQ(opened.reach, Bus::Reach::Silent);
    EXPECT_FALSE(opened.bus.has_value());
    // The lower bound leaves 10 ms of slack below the 300 ms given; together with the upper one it
    // shows that the limit ended the wait.
    EXPECT_GE(took, 290ms);
    EXPECT_LT(took, 1s);
}

TEST(SessionBus, ProcessSaysWhenTheBusIsGone) {
    // Declared outside the block so that the connection outlives the daemon it belongs to.
    std::optional<Bus> kept;
    {
        PrivateBus bus;
        ASSERT_FALSE(bus.address().empty());
        kept = std::move(Bus::open_session(300ms).bus);
        ASSERT_TRUE(kept.has_value());
        EXPECT_TRUE(kept->process());
    }
    // The end of the connection may take a moment to show, so process() is repeated until it
    // returns false.
    EXPECT_TRUE(testing_support::pump_until(*kept, [&] { return !kept->process(); }));
}

}  // namespace
