#include "desktop/fd_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace desktop {

namespace {

std::vector<pollfd> reading(const std::vector<int>& fds) {
    std::vector<pollfd> watched;
    for (const int fd : fds) watched.push_back(pollfd{fd, POLLIN, 0});
    return watched;
}

}  // namespace

FdWatch::FdWatch(std::vector<int> fds, std::function<void()> wake) : FdWatch(reading(fds), std::move(wake)) {}

FdWatch::FdWatch(std::vector<pollfd> fds, std::function<void()> wake)
    : fds_(std::move(fds)), wake_(std::move(wake)), control_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    std::erase_if(fds_, [](const pollfd& p) { return p.fd < 0; });
    if (control_.valid()) thread_ = std::thread([this] { run(); });
}

FdWatch::~FdWatch() {
    if (!thread_.joinable()) return;
    stop_ = true;
    poke();
    thread_.join();
}

void FdWatch::rearm() {
    // Only the change from disarmed to armed needs a poke; an armed thread already polls the
    // descriptors.
    if (!armed_.exchange(true)) poke();
}

void FdWatch::watch(std::vector<pollfd> fds) {
    std::erase_if(fds, [](const pollfd& p) { return p.fd < 0; });
    {
        const std::lock_guard lock(mutex_);
        fds_ = std::move(fds);
    }
    armed_ = true;
    poke();
}

void FdWatch::poke() {
    const std::uint64_t one = 1;
    if (::write(control_.get(), &one, sizeof one) < 0) {
        // Full only after 2^64 - 1 pokes not yet read: the thread is awake anyway.
    }
}

void FdWatch::run() {
    std::vector<pollfd> watched;
    while (!stop_) {
        watched.assign(1, pollfd{control_.get(), POLLIN, 0});
        if (armed_) {
            const std::lock_guard lock(mutex_);
            for (const pollfd& p : fds_) watched.push_back(pollfd{p.fd, p.events, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[0].revents != 0) {
            std::uint64_t count = 0;
            if (::read(control_.get(), &count, sizeof count) < 0) {
                // Nothing was there: another poke was read already.
            }
            continue;
        }
        bool woken = false;
        for (std::size_t i = 1; i < watched.size(); ++i) {
            if (watched[i].revents == 0) continue;
            if ((watched[i].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                const std::lock_guard lock(mutex_);
                std::erase_if(fds_, [&](const pollfd& p) { return p.fd == watched[i].fd; });
            }
            woken = true;
        }
        if (woken) {
            armed_ = false;
            wake_();
        }
    }
}

}  // namespace desktop
