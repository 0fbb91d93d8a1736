#pragma once

#include <poll.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "io/file_handle.h"

namespace desktop {

// Wakes the main loop when one of some descriptors has something to read (the session bus, the
// quit signals), from a thread that waits for them: no wake-up while nothing comes, whatever the
// main loop waits on (the window's events, or nothing but time). After each wake the main loop
// handles what came and calls rearm(); until then the thread waits, so a descriptor that stays
// readable wakes the loop once, not over and over. A descriptor that hung up, failed or was closed
// wakes the loop once more and is then watched no longer: it would stay ready for good.
class FdWatch {
public:
    // Descriptors to read from.
    FdWatch(std::vector<int> fds, std::function<void()> wake);
    // Descriptors with the events to wait for on each (reading, writing).
    FdWatch(std::vector<pollfd> fds, std::function<void()> wake);
    ~FdWatch();
    FdWatch(const FdWatch&) = delete;
    FdWatch& operator=(const FdWatch&) = delete;

    // The main loop has handled what woke it: watch again.
    void rearm();
    // Watches these from now on, instead of those given before (a connection came or went, one
    // now waits to write), and rearms.
    void watch(std::vector<pollfd> fds);

private:
    void run();
    void poke();

    std::mutex mutex_;
    std::vector<pollfd> fds_;  // under mutex_
    std::function<void()> wake_;
    io::FileHandle control_;  // an eventfd: rearm and stop
    std::atomic<bool> armed_{true};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace desktop
