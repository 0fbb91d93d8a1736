#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "desktop/bus.h"
#include "io/file_handle.h"

namespace desktop {

// The program's link to the session bus for the whole run. The connection made at the start is
// taken as it is; when it is lost (the bus ended, or dropped us) or the bus did not answer at the
// start, the link tries again on a back-off (a quarter of a second, then twice as long each time,
// up to 4 s), never waiting for the bus: an attempt is a connection whose answer comes in its own
// time, ended by the bus's own time limits when it never comes. With no session bus at all at the
// start nothing is tried.
//
// Everything the program offers or uses on the bus is made from a ready connection and dropped
// before that connection goes, through the hooks: a desktop service is an object built on a Bus&,
// made again on each new connection. Whoever owns the link drops what the hooks made before the
// link itself goes.
//
// fd() is one descriptor for the whole run, readable whenever the link has something to do (the
// connection has something to read or to send, one of the bus's time limits or the next attempt is
// due); process() does it, without waiting. A connection that is gone leaves nothing readable.
class BusLink {
public:
    struct Hooks {
        std::function<void(Bus&)> connected;  // a connection is ready: make what lives on it
        std::function<void()> lost;           // the connection goes: drop what was made on it
    };
    struct Backoff {
        std::chrono::milliseconds first{250};
        std::chrono::milliseconds longest{4000};
    };

    // The hooks run first in process().
    BusLink(Bus::Opened first, Hooks hooks, Backoff backoff);
    BusLink(Bus::Opened first, Hooks hooks) : BusLink(std::move(first), std::move(hooks), Backoff{}) {}
    ~BusLink();
    BusLink(const BusLink&) = delete;
    BusLink& operator=(const BusLink&) = delete;

    // The descriptor to wait on; -1 when the link could not be set up (nothing is ever tried).
    int fd() const;
    // Handles what came and what is due: messages, time limits, a lost connection (the `lost`
    // hook), the next attempt, a new connection that is ready (the `connected` hook).
    void process();
    // The ready connection, if any.
    Bus* bus();
    bool connected() const { return state_ == State::Ready; }

private:
    enum class State : unsigned char { Idle, Ready, Connecting, Waiting };

    void handle_messages();
    bool settle();
    void lose();
    void wait_to_try();
    void attempt();
    void forget_bus();
    void watch();

    Hooks hooks_;
    Backoff backoff_;
    io::FileHandle events_;  // epoll: the connection and the timer
    io::FileHandle timer_;   // timerfd: the bus's time limits and the link's own
    bool usable_ = false;
    std::optional<Bus> bus_;
    int watched_fd_ = -1;  // the connection's descriptor, while it is in events_
    State state_ = State::Idle;
    bool announced_ = false;  // the `connected` hook ran for bus_
    std::optional<std::chrono::steady_clock::time_point> deadline_;  // the next attempt
    std::chrono::milliseconds delay_;
};

}  // namespace desktop
