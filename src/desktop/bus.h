#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

typedef struct sd_bus sd_bus;
typedef struct sd_bus_slot sd_bus_slot;

namespace desktop {

// A registration on the bus (a match, an object, a call awaiting its reply): while it is held its
// callback may run; once it is dropped it never runs again.
class Slot {
public:
    Slot() = default;
    explicit Slot(sd_bus_slot* slot) : slot_(slot) {}
    sd_bus_slot* get() const { return slot_.get(); }
    explicit operator bool() const { return slot_ != nullptr; }

private:
    struct Unref {
        void operator()(sd_bus_slot* slot) const;
    };
    std::unique_ptr<sd_bus_slot, Unref> slot_;
};

// One connection to the session bus (or the system bus). Nothing here waits except opening, and that
// for a time given: calls are queued and process() moves them along.
// Closing it sends what is still queued first (a reply to the tray's "Quit", say).
class Bus {
public:
    // What the attempt to reach the session bus found.
    enum class Reach : std::uint8_t {
        Ready,   // connected, and the bus answered within the time given
        Absent,  // no session bus to connect to (none announced, nothing listening)
        Silent,  // something took the connection but did not answer in time: a bus that hangs
    };
    struct Opened;

    // Connects to the session bus and waits at most `answer_within` for it to answer.
    static Opened open_session(std::chrono::milliseconds answer_within);
    // The same for the system bus (logind), which a test or a container may not have.
    static Opened open_system(std::chrono::milliseconds answer_within);
    // Starts a connection to the session bus without waiting: it is ready() once the bus has
    // answered, which process() brings about. Nullopt when there is no bus to connect to.
    static std::optional<Bus> begin_session();

    Bus(Bus&&) noexcept = default;
    Bus& operator=(Bus&&) noexcept = default;
    ~Bus();

    sd_bus* get() const { return bus_.get(); }
    // The connection's file descriptor, to wait on until it has something to read.
    int fd() const;
    // Handles everything that arrived and sends what is queued, without waiting. False once the
    // connection is lost (the session is ending): nothing further comes from it.
    bool process();
    bool connected() const;
    // Whether the bus has answered: the connection is usable.
    bool ready() const;

private:
    struct Close {
        void operator()(sd_bus* bus) const;
    };
    explicit Bus(sd_bus* bus) : bus_(bus) {}
    static Opened open(int (*connect)(sd_bus**), std::chrono::milliseconds answer_within);
    std::unique_ptr<sd_bus, Close> bus_;
};

struct Bus::Opened {
    Reach reach = Reach::Absent;
    std::optional<Bus> bus;  // present when Ready
};

}  // namespace desktop
