#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "io/file_handle.h"

namespace desktop {

// A short helper program (gsettings, say), run without waiting for it: what it prints is collected
// up to a bound, its end is noticed whenever done() is asked, and one that outlives its time is
// killed. Its standard input and error are /dev/null; it inherits the environment and finds the
// program on the PATH.
class ChildProcess {
public:
    static constexpr std::size_t kMaxOutput = 4096;

    // Starts `argv` (program first); nullopt when it cannot be started at all.
    static std::optional<ChildProcess> start(const std::vector<std::string>& argv, std::chrono::milliseconds within);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child still running is killed and reaped.
    ~ChildProcess();

    // Takes what it printed; true once it has ended, by itself or killed for overrunning its time.
    bool done();
    // Waits until it has ended, at most until its time is up.
    void wait();
    // Whether it ended by itself with status 0.
    bool succeeded() const { return ended_ && status_ok_; }
    // What it printed on standard output (at most kMaxOutput bytes).
    const std::string& output() const { return output_; }

private:
    ChildProcess(pid_t pid, io::FileHandle out, std::chrono::steady_clock::time_point deadline)
        : pid_(pid), out_(std::move(out)), deadline_(deadline) {}
    void read_output();
    void reap(int options);
    void kill_and_reap();

    pid_t pid_ = 0;
    io::FileHandle out_;
    std::chrono::steady_clock::time_point deadline_;
    std::string output_;
    bool ended_ = false;
    bool status_ok_ = false;
};

}  // namespace desktop
