#include "desktop/bus.h"

#include <systemd/sd-bus.h>

namespace desktop {

void Slot::Unref::operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }

// A connection that never got as far as the bus's hello is not flushed: that would wait for the
// hello (sd-bus gives it 90 s).
void Bus::Close::operator()(sd_bus* bus) const {
    if (sd_bus_is_ready(bus) > 0) {
        sd_bus_flush_close_unref(bus);
    } else {
        sd_bus_close_unref(bus);
    }
}

Bus::~Bus() = default;

Bus::Opened Bus::open_session(std::chrono::milliseconds answer_within) { return open(sd_bus_open_user, answer_within); }

Bus::Opened Bus::open_system(std::chrono::milliseconds answer_within) { return open(sd_bus_open_system, answer_within); }

Bus::Opened Bus::open(int (*connect)(sd_bus**), std::chrono::milliseconds answer_within) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + answer_within;
    sd_bus* raw = nullptr;
    if (connect(&raw) < 0) return {Reach::Absent, std::nullopt};
    Bus bus(raw);
    // The connection is made; the bus answers once it has taken our credentials and said hello.
    while (sd_bus_is_ready(raw) <= 0) {
        const int progressed = sd_bus_process(raw, nullptr);
        if (progressed < 0) return {Reach::Absent, std::nullopt};
        if (progressed > 0) continue;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0) return {Reach::Silent, std::nullopt};
        if (sd_bus_wait(raw, static_cast<std::uint64_t>(left.count())) < 0) return {Reach::Absent, std::nullopt};
    }
    return {Reach::Ready, std::move(bus)};
}

std::optional<Bus> Bus::begin_session() {
    sd_bus* raw = nullptr;
    if (sd_bus_open_user(&raw) < 0) return std::nullopt;
    return Bus(raw);
}

bool Bus::ready() const { return bus_ && sd_bus_is_ready(bus_.get()) > 0; }

int Bus::fd() const { return sd_bus_get_fd(bus_.get()); }

bool Bus::connected() const { return bus_ && sd_bus_is_open(bus_.get()) > 0; }

bool Bus::process() {
    if (!bus_) return false;
    for (;;) {
        const int progressed = sd_bus_process(bus_.get(), nullptr);
        if (progressed < 0) return false;
        if (progressed == 0) return connected();
    }
}

}  // namespace desktop
