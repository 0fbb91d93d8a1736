#include "desktop/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

extern char** environ;

namespace desktop {

std::optional<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                                std::chrono::milliseconds within) {
    if (argv.empty()) return std::nullopt;
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) return std::nullopt;
    io::FileHandle read_end(pipe_fds[0]);
    io::FileHandle write_end(pipe_fds[1]);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, write_end.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    write_end.close();
    if (spawned != 0) return std::nullopt;
    return ChildProcess(pid, std::move(read_end), std::chrono::steady_clock::now() + within);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)),
      out_(std::move(other.out_)),
      deadline_(other.deadline_),
      output_(std::move(other.output_)),
      ended_(other.ended_),
      status_ok_(other.status_ok_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        kill_and_reap();
        pid_ = std::exchange(other.pid_, 0);
        out_ = std::move(other.out_);
        deadline_ = other.deadline_;
        output_ = std::move(other.output_);
        ended_ = other.ended_;
        status_ok_ = other.status_ok_;
    }
    return *this;
}

ChildProcess::~ChildProcess() { kill_and_reap(); }

bool ChildProcess::done() {
    if (pid_ == 0) return true;
    reap(WNOHANG);
    read_output();  // after the end, all it printed is in the pipe
    if (pid_ != 0 && std::chrono::steady_clock::now() >= deadline_) kill_and_reap();
    if (pid_ == 0) out_.close();
    return pid_ == 0;
}

void ChildProcess::wait() {
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
        // The pipe closes when the child ends (or hands its output on); then only the exit is left.
        pollfd p{out_.get(), POLLIN, 0};
        const int timeout = out_.valid() ? static_cast<int>(std::max<long long>(left.count(), 0) + 1) : 1;
        if (!out_.valid() || ::poll(&p, 1, timeout) < 0) ::usleep(1000);
    }
}

void ChildProcess::read_output() {
    std::array<char, 512> buffer{};
    while (out_.valid()) {
        const ssize_t got = ::read(out_.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return;  // nothing more for now
        if (got == 0) {
            out_.close();
            return;
        }
        const std::size_t room = kMaxOutput - output_.size();
        output_.append(buffer.data(), std::min(room, static_cast<std::size_t>(got)));
    }
}

void ChildProcess::reap(int options) {
    if (pid_ == 0) return;
    int status = 0;
    pid_t r = 0;
    do {
        r = ::waitpid(pid_, &status, options);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return;  // still running
    ended_ = true;
    status_ok_ = r == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    pid_ = 0;
}

void ChildProcess::kill_and_reap() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGKILL);
    reap(0);
    status_ok_ = false;
    out_.close();
}

}  // namespace desktop
