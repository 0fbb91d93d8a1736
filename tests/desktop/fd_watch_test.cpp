/*
 * Checks the watch on eventfds and pipes, with a callback that counts the wakes. The count rises
 * while the test itself sleeps, so the callback runs on another thread and the counter is atomic.
 * After a wake the watch is expected to stay quiet until rearm() or a new watch() call. That a
 * wake comes is checked with becomes(); that none comes can only be checked by sleeping a little
 * and looking again.
 */
#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "desktop/fd_watch.h"
#include "io/file_handle.h"

namespace {

using namespace std::chrono_literals;

// Returns as soon as the value is reached, or after 2 seconds. It does not notice a further wake
// that comes later, so the tests sleep and compare once more.
bool becomes(const std::atomic<int>& value, int wanted) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (value != wanted && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    return value == wanted;
}

TEST(FdWatch, WakesOnceForWhatCameAndAgainOnlyAfterRearm) {
    const io::FileHandle a(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    const io::FileHandle b(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    std::atomic<int> wakes = 0;
    // The -1 stands among real descriptors to show that it is passed over and that b, listed after
    // it, is still watched.
    desktop::FdWatch watch({a.get(), -1, b.get()}, [&] { ++wakes; });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(wakes, 0) << "nothing came";

    const std::uint64_t one = 1;
    ASSERT_EQ(::write(b.get(), &one, sizeof one), 8);
    ASSERT_TRUE(becomes(wakes, 1));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(wakes, 1) << "b is still readable, but the loop has not handled it yet";

    std::uint64_t count = 0;
    // Reading sets the counter back to 0. Without it b would still be readable and rearm() would
    // bring a second wake.
    ASSERT_EQ(::read(b.get(), &count, sizeof count), 8);  // the loop handles it
    watch.rearm();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(wakes, 1);
    ASSERT_EQ(::write(a.get(), &one, sizeof one), 8);
    EXPECT_TRUE(becomes(wakes, 2));
}

TEST(FdWatch, WatchesTheDescriptorsAndEventsItIsGivenLast) {
    const io::FileHandle a(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    const io::FileHandle b(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    std::atomic<int> wakes = 0;
    desktop::FdWatch watch(std::vector<pollfd>{{a.get(), POLLIN, 0}}, [&] { ++wakes; });
    watch.watch({{b.get(), POLLIN, 0}});
    const std::uint64_t one = 1;
    ASSERT_EQ(::write(a.get(), &one, sizeof one), 8);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(wakes, 0) << "a is no longer watched";
    ASSERT_EQ(::write(b.get(), &one, sizeof one), 8);
    ASSERT_TRUE(becomes(wakes, 1));

    // A descriptor that can be written to wakes the loop when writing is what it waits for.
    watch.watch({{a.get(), POLLOUT, 0}});
    // An eventfd with a small count can be written to at once. The new watch() call also starts
    // the waiting again after the last wake, without a rearm().
    EXPECT_TRUE(becomes(wakes, 2));
}

TEST(FdWatch, ADescriptorThatHungUpOrWasClosedWakesOnceAndIsThenLeftAlone) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    io::FileHandle reader(ends[0]);
    io::FileHandle writer(ends[1]);
    int spare[2];
    ASSERT_EQ(::pipe(spare), 0);
    io::FileHandle gone(spare[0]);
    // Keeps the writing end of the second pipe open, so that "gone" does not hang up and cause a
    // wake of its own.
    io::FileHandle other(spare[1]);
    std::atomic<int> wakes = 0;
    desktop::FdWatch watch({reader.get(), gone.get()}, [&] { ++wakes; });

    writer.close();  // the other end hangs up: the reader is ready for good
    ASSERT_TRUE(becomes(wakes, 1));
    watch.rearm();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(wakes, 1) << "a descriptor that hung up woke the loop again";

    gone.close();  // closed under the watch: poll says it is no descriptor at all
    for (int i = 0; i < 5; ++i) {
        watch.rearm();
        std::this_thread::sleep_for(20ms);
    }
    // One wake for the hang-up and at most one for the closed descriptor, however often the watch
    // is armed again.
    EXPECT_LE(wakes, 2);
}

}  // namespace
