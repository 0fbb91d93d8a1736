#include "desktop/instance_door.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace desktop {

namespace {

using Clock = std::chrono::steady_clock;

// How long the door waits for a caller to say what it wants once connected.
constexpr std::chrono::milliseconds kHearing{1000};
// How long a caller waits between tries while the door's queue is full.
constexpr std::chrono::milliseconds kRetry{20};

constexpr std::string_view kShow = "show\n";
constexpr std::string_view kCheck = "check\n";
constexpr std::string_view kAnswer = "ok\n";

int milliseconds_left(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until `fd` has `events` or the deadline passes; false on the deadline or an error.
bool await(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, milliseconds_left(deadline));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// Reads one line (up to `limit` bytes, the line feed included) before the deadline.
std::optional<std::string> read_line(int fd, std::size_t limit, Clock::time_point deadline) {
    std::string line;
    while (line.size() < limit) {
        char c = 0;
        const ssize_t got = ::recv(fd, &c, 1, MSG_DONTWAIT);
        if (got == 1) {
            line += c;
            if (c == '\n') return line;
            continue;
        }
        if (got == 0) return std::nullopt;
        if (errno == EINTR) continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !await(fd, POLLIN, deadline)) return std::nullopt;
    }
    return std::nullopt;
}

bool same_user(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// The abstract address of the instance lock `name`: a NUL byte, then the name.
std::pair<sockaddr_un, socklen_t> abstract_address(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    name.copy(address.sun_path + 1, sizeof address.sun_path - 1);
    return {address, static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())};
}

bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Connects before the deadline. A program whose queue of callers is full (it does not take them)
// refuses at once; that is tried again until the deadline.
io::FileHandle connect_before(const std::string& name, Clock::time_point deadline) {
    const auto [address, length] = abstract_address(name);
    for (;;) {
        io::FileHandle fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!fd.valid()) return {};
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0) return fd;
        if (errno != EAGAIN || Clock::now() + kRetry >= deadline) return {};
        std::this_thread::sleep_for(kRetry);
    }
}

}  // namespace

InstanceDoor::InstanceDoor(int listening_fd, std::function<void()> wake)
    : wake_(std::move(wake)), stop_(::eventfd(0, EFD_CLOEXEC)) {
    if (listening_fd >= 0 && stop_.valid()) thread_ = std::thread([this, listening_fd] { serve(listening_fd); });
}

InstanceDoor::~InstanceDoor() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        if (::write(stop_.get(), &one, sizeof one) < 0) {
            // Nothing else can end the thread; it is left to end with the process.
            thread_.detach();
            return;
        }
        thread_.join();
    }
}

void InstanceDoor::serve(int listening_fd) {
    for (;;) {
        pollfd watched[2] = {{listening_fd, POLLIN, 0}, {stop_.get(), POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[1].revents != 0) return;
        if (watched[0].revents & (POLLERR | POLLNVAL)) return;
        // The lock's socket does not block: take every caller that is there.
        for (;;) {
            io::FileHandle caller(::accept4(listening_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!caller.valid()) break;
            hear(std::move(caller));
        }
    }
}

void InstanceDoor::hear(io::FileHandle caller) {
    if (!same_user(caller.get())) return;
    const std::optional<std::string> line = read_line(caller.get(), kCheck.size(), Clock::now() + kHearing);
    if (!line || (*line != kShow && *line != kCheck)) return;
    {
        const std::lock_guard lock(mutex_);
        waiting_.push_back({std::move(caller), *line == kShow ? Knock::Show : Knock::Check});
    }
    if (wake_) wake_();
}

std::vector<Knock> InstanceDoor::take_knocks() {
    std::vector<Waiting> taken;
    {
        const std::lock_guard lock(mutex_);
        taken.swap(waiting_);
    }
    std::vector<Knock> knocks;
    for (Waiting& w : taken) {
        send_all(w.caller.get(), kAnswer);
        knocks.push_back(w.knock);
    }
    return knocks;
}

bool knock(const std::string& lock_name, Knock what, std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    const io::FileHandle fd = connect_before(lock_name, deadline);
    if (!fd.valid()) return false;
    if (!send_all(fd.get(), what == Knock::Show ? kShow : kCheck)) return false;
    const std::optional<std::string> answer = read_line(fd.get(), kAnswer.size(), deadline);
    return answer && *answer == kAnswer;
}

}  // namespace desktop
