/*
 * Finds a helper program, spawns it and follows its answers over a socket pair. wake_at only
 * sends; what became of it is learnt when take reads the answers, so standing_ stays Trying until
 * Ready arrives. Every failure after the start goes through gone, after which wake_at and take do
 * nothing.
 */
#include "wake/helper_timer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

#include "wake/helper_protocol.h"

namespace wake {

namespace {

bool executable_file(const std::filesystem::path& path) {
    std::error_code error;
    // The file type is checked too because X_OK also holds for a directory that may be searched.
    // With the error argument a missing path gives false instead of an exception.
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::filesystem::path installed_helpers() { return VESPERLY_HELPER_DIR; }

std::optional<std::filesystem::path> find_helper(const std::filesystem::path& executable,
                                                 const std::filesystem::path& installed) {
    for (const std::filesystem::path& candidate : {executable.parent_path() / kHelperName, installed / kHelperName}) {
        if (executable_file(candidate)) return candidate;
    }
    return std::nullopt;
}

std::unique_ptr<HelperTimer> HelperTimer::start(const std::filesystem::path& program) {
    std::array<int, 2> ends{};
    // Close-on-exec keeps our end out of the child; if it held a copy, closing ours would not give
    // it the end of the socket. Non-blocking lets take read until nothing is left.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends.data()) != 0) return nullptr;
    io::FileHandle ours(ends[0]);
    io::FileHandle theirs(ends[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its end as its standard input (dup2 clears close-on-exec), and nothing on its output.
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    char* no_environment[] = {nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, no_environment);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return nullptr;
    return std::unique_ptr<HelperTimer>(new HelperTimer(std::move(ours), pid));
}

HelperTimer::~HelperTimer() {
    socket_.close();  // the helper ends as it reads the end of the socket
    // gone sets pid_ to 0, so a helper already waited for is not waited for again.
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

void HelperTimer::wake_at(std::optional<std::int64_t> unix_secs) {
    if (standing_ == Standing::Refused) return;
    const std::string text = protocol::request_text(unix_secs);
    // Without MSG_NOSIGNAL, sending to a helper that has ended would raise SIGPIPE, which ends the
    // program by default.
    if (::send(socket_.get(), text.data(), text.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN) gone();
}

bool HelperTimer::take() {
    bool look = false;
    // Drains all that is queued, so "armed" followed by "fired" is handled in one call and returns
    // true.
    while (standing_ != Standing::Refused) {
        std::array<char, protocol::kLongestMessage> buffer{};
        const ssize_t size = ::recv(socket_.get(), buffer.data(), buffer.size(), 0);
        if (size < 0 && (errno == EAGAIN || errno == EINTR)) break;
        // Size 0 means the helper closed its end.
        if (size <= 0) {
            gone();
            break;
        }
        const auto answer = protocol::read_answer(std::string_view(buffer.data(), static_cast<std::size_t>(size)));
        if (answer == protocol::Answer::Ready) standing_ = Standing::Works;
        if (answer == protocol::Answer::Refused) gone();
        if (answer == protocol::Answer::Fired || answer == protocol::Answer::ClockSet) look = true;
    }
    return look;
}

// The helper cannot wake the computer (it may not, or it ended): it is let go.
void HelperTimer::gone() {
    standing_ = Standing::Refused;
    // Closed before the wait, since waitpid blocks until the helper exits.
    socket_.close();
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

}  // namespace wake
