#include "desktop/bus_link.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <utility>

namespace desktop {

namespace {

using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC, as the bus's own time limits

// At most this many messages are handled in one process(): what is left keeps the descriptor
// readable, so a flood of messages is taken in turns with the rest of the program.
constexpr int kMessagesPerProcess = 1000;

// The bus's time limit (microseconds of CLOCK_MONOTONIC, or UINT64_MAX for none) as a time point.
std::optional<Clock::time_point> bus_deadline(sd_bus* bus) {
    std::uint64_t usec = UINT64_MAX;
    if (sd_bus_get_timeout(bus, &usec) < 0 || usec == UINT64_MAX) return std::nullopt;
    return Clock::time_point(std::chrono::microseconds(usec));
}

}  // namespace

// The event loop's parts are handled here, by hand, rather than through sd-event: its timers are
// absolute, and the tests' faked wall clock (libfaketime) moves absolute timers of every clock.
BusLink::BusLink(Bus::Opened first, Hooks hooks, Backoff backoff)
    : hooks_(std::move(hooks)),
      backoff_(backoff),
      events_(::epoll_create1(EPOLL_CLOEXEC)),
      timer_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
      delay_(backoff.first) {
    if (!events_.valid() || !timer_.valid()) return;
    epoll_event timer{};
    timer.events = EPOLLIN;
    timer.data.fd = timer_.get();
    if (::epoll_ctl(events_.get(), EPOLL_CTL_ADD, timer_.get(), &timer) != 0) return;
    usable_ = true;
    if (first.bus) {
        bus_ = std::move(first.bus);
        state_ = State::Ready;
    } else if (first.reach != Bus::Reach::Absent) {
        wait_to_try();
    }
    watch();
}

BusLink::~BusLink() = default;

int BusLink::fd() const { return usable_ ? events_.get() : -1; }

Bus* BusLink::bus() { return state_ == State::Ready && bus_ ? &*bus_ : nullptr; }

void BusLink::process() {
    if (!usable_) return;
    std::uint64_t expirations = 0;
    if (::read(timer_.get(), &expirations, sizeof expirations) < 0) {
        // Not expired: something else woke us.
    }
    do {
        handle_messages();
    } while (settle());
    watch();
}

void BusLink::handle_messages() {
    if (!bus_) return;
    for (int n = 0; n < kMessagesPerProcess; ++n) {
        if (sd_bus_process(bus_->get(), nullptr) <= 0) return;
    }
}

// Acts on the state the messages and the time left; true when that changed something that may
// have messages of its own.
bool BusLink::settle() {
    const bool due = deadline_ && Clock::now() >= *deadline_;
    switch (state_) {
        case State::Idle: return false;
        case State::Ready:
            if (!bus_->connected()) {
                lose();
                return false;
            }
            if (!announced_) {
                announced_ = true;
                if (hooks_.connected) hooks_.connected(*bus_);
                return true;
            }
            return false;
        case State::Connecting:
            if (bus_->ready()) {
                state_ = State::Ready;
                announced_ = false;
                delay_ = backoff_.first;
                return true;
            }
            // The bus's own time limits (on its answer, on its hello) end an attempt that hangs.
            if (!bus_->connected()) {
                forget_bus();
                wait_to_try();
            }
            return false;
        case State::Waiting:
            if (!due) return false;
            attempt();
            return true;
    }
    return false;
}

void BusLink::lose() {
    if (announced_ && hooks_.lost) hooks_.lost();
    announced_ = false;
    forget_bus();
    delay_ = backoff_.first;
    wait_to_try();
}

void BusLink::wait_to_try() {
    state_ = State::Waiting;
    deadline_ = Clock::now() + delay_;
    delay_ = std::min(delay_ * 2, backoff_.longest);
}

void BusLink::attempt() {
    bus_ = Bus::begin_session();
    if (!bus_) {
        wait_to_try();
        return;
    }
    state_ = State::Connecting;
    deadline_.reset();
}

void BusLink::forget_bus() {
    if (watched_fd_ >= 0) ::epoll_ctl(events_.get(), EPOLL_CTL_DEL, watched_fd_, nullptr);
    watched_fd_ = -1;
    bus_.reset();
}

// Waits on what the connection needs (to read, or to send what is queued) and until the earliest
// of its time limit and the link's own.
void BusLink::watch() {
    if (!usable_) return;
    std::optional<Clock::time_point> wake = deadline_;
    if (bus_) {
        const int fd = bus_->fd();
        const int wanted = sd_bus_get_events(bus_->get());
        if (fd != watched_fd_ && watched_fd_ >= 0) ::epoll_ctl(events_.get(), EPOLL_CTL_DEL, watched_fd_, nullptr);
        if (fd >= 0 && wanted >= 0) {
            epoll_event event{};
            event.events = ((wanted & POLLIN) != 0 ? EPOLLIN : 0u) | ((wanted & POLLOUT) != 0 ? EPOLLOUT : 0u);
            event.data.fd = fd;
            if (::epoll_ctl(events_.get(), fd == watched_fd_ ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &event) == 0) {
                watched_fd_ = fd;
            }
        }
        if (const std::optional<Clock::time_point> limit = bus_deadline(bus_->get())) {
            wake = wake ? std::min(*wake, *limit) : *limit;
        }
    }
    itimerspec when{};
    if (wake) {
        // Relative: at least a nanosecond, since nothing would disarm the timer.
        const auto in = std::max<Clock::duration>(*wake - Clock::now(), std::chrono::nanoseconds(1));
        const auto secs = std::chrono::duration_cast<std::chrono::seconds>(in);
        when.it_value.tv_sec = static_cast<time_t>(secs.count());
        when.it_value.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(in - secs).count());
    }
    ::timerfd_settime(timer_.get(), 0, &when, nullptr);
}

}  // namespace desktop
