#include "desktop/bus_link.h"

#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

#include <algorithm>
#include <ctime>
#include <utility>

namespace desktop {

namespace {

// At most this many events are handled in one process(): what is left keeps the descriptor
// readable, so a flood of messages is taken in turns with the rest of the program.
constexpr int kEventsPerProcess = 1000;

// How late a back-off's attempt may come: a little, so that the system may wake for several.
constexpr std::uint64_t kTimerSlackUsec = 50'000;

}  // namespace

void BusLink::EventUnref::operator()(sd_event* event) const { sd_event_unref(event); }

void BusLink::SourceUnref::operator()(sd_event_source* source) const { sd_event_source_unref(source); }

struct BusLinkCalls {
    static int timer(sd_event_source*, std::uint64_t, void* data) {
        static_cast<BusLink*>(data)->due_ = true;
        return 0;
    }
};

BusLink::BusLink(Bus::Opened first, Hooks hooks, Backoff backoff)
    : hooks_(std::move(hooks)), backoff_(backoff), delay_(backoff.first) {
    sd_event* event = nullptr;
    if (sd_event_new(&event) < 0) return;
    event_.reset(event);
    if (first.bus && attach(*first.bus)) {
        bus_ = std::move(first.bus);
        state_ = State::Ready;
    } else if (first.reach != Bus::Reach::Absent) {
        wait_to_try();
    }
    // The event loop arms its timers as it looks for what is due: the first attempt's too.
    drain();
}

BusLink::~BusLink() {
    timer_.reset();
    bus_.reset();
}

int BusLink::fd() const { return event_ ? sd_event_get_fd(event_.get()) : -1; }

Bus* BusLink::bus() { return state_ == State::Ready && bus_ ? &*bus_ : nullptr; }

void BusLink::process() {
    if (!event_) return;
    do {
        drain();
    } while (settle());
}

void BusLink::drain() {
    for (int n = 0; n < kEventsPerProcess; ++n) {
        if (sd_event_run(event_.get(), 0) <= 0) return;
    }
}

// Acts on what the events left; true when that changed something that may have new events.
bool BusLink::settle() {
    switch (state_) {
        case State::Idle: return false;
        case State::Ready:
            if (!bus_->connected()) {
                lose();
                return true;
            }
            if (!announced_) {
                announced_ = true;
                if (hooks_.connected) hooks_.connected(*bus_);
                return true;
            }
            return false;
        case State::Connecting:
            if (bus_->ready()) {
                timer_.reset();
                state_ = State::Ready;
                announced_ = false;
                delay_ = backoff_.first;
                return true;
            }
            if (!bus_->connected() || std::exchange(due_, false)) {
                bus_.reset();
                wait_to_try();
                return true;
            }
            return false;
        case State::Waiting:
            if (!std::exchange(due_, false)) return false;
            attempt();
            return true;
    }
    return false;
}

void BusLink::lose() {
    if (announced_ && hooks_.lost) hooks_.lost();
    announced_ = false;
    bus_.reset();
    delay_ = backoff_.first;
    wait_to_try();
}

void BusLink::wait_to_try() {
    state_ = State::Waiting;
    arm(delay_);
    delay_ = std::min(delay_ * 2, backoff_.longest);
}

void BusLink::attempt() {
    std::optional<Bus> bus = Bus::begin_session();
    if (!bus || !attach(*bus)) {
        wait_to_try();
        return;
    }
    bus_ = std::move(bus);
    state_ = State::Connecting;
    arm(backoff_.answer_within);
}

bool BusLink::attach(Bus& bus) { return sd_bus_attach_event(bus.get(), event_.get(), SD_EVENT_PRIORITY_NORMAL) >= 0; }

void BusLink::arm(std::chrono::milliseconds in) {
    due_ = false;
    timer_.reset();
    sd_event_source* source = nullptr;
    const auto usec = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(in).count());
    if (sd_event_add_time_relative(event_.get(), &source, CLOCK_MONOTONIC, usec, kTimerSlackUsec, &BusLinkCalls::timer,
                                   this) >= 0) {
        timer_.reset(source);
    }
}

}  // namespace desktop
