#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "io/file_handle.h"

namespace desktop {

// What a later start of the program asks the one that runs.
enum class Knock : std::uint8_t {
    Show,   // show your window (made anew if it was closed, raised and focused if it is open)
    Check,  // only say that you run (a start in the background)
};

// The running program's side of its instance lock's socket: later starts of the program connect
// to it and ask. A thread waits in accept for them (no wake-up while nobody knocks), takes the
// request of a caller of the same user (another user's is hung up on), and calls `wake` so that
// the main loop comes for it. The caller gets its answer only once the main loop has taken the
// request: a program whose loop hangs does not answer.
class InstanceDoor {
public:
    // `listening_fd` is the instance lock's socket; it stays the lock's and must outlive the door.
    InstanceDoor(int listening_fd, std::function<void()> wake);
    ~InstanceDoor();
    InstanceDoor(const InstanceDoor&) = delete;
    InstanceDoor& operator=(const InstanceDoor&) = delete;

    // The requests that came since the last call, in order; each caller is answered now.
    std::vector<Knock> take_knocks();

private:
    struct Waiting {
        io::FileHandle caller;
        Knock knock;
    };
    void serve(int listening_fd);
    void hear(io::FileHandle caller);

    std::function<void()> wake_;
    io::FileHandle stop_;  // an eventfd: written to end the thread
    std::mutex mutex_;
    std::vector<Waiting> waiting_;
    std::thread thread_;
};

// A later start's side: connects to the program that holds the instance lock named `lock_name`
// (InstanceLock::name_for), asks, and waits at most `within` for the answer. True when it came.
bool knock(const std::string& lock_name, Knock what, std::chrono::milliseconds within);

}  // namespace desktop
