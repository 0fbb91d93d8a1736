#pragma once

#include <cstdint>
#include <vector>

#include "desktop/bus.h"
#include "desktop/name_owner.h"
#include "io/file_handle.h"

namespace desktop {

// logind's word that the computer is about to sleep, or has woken (PrepareForSleep of
// org.freedesktop.login1.Manager on the system bus), heard only from the owner of
// org.freedesktop.login1. While awake it holds a delay lock ("sleep", "delay"), so that logind
// waits a moment before the computer sleeps: long enough for the program to set its wake-up, after
// which it lets the lock go (ready_for_sleep) and takes a new one once the computer woke. Nothing
// here waits: the bus owner's process() moves it along. Made from a connected bus.
class SleepWatch {
public:
    explicit SleepWatch(Bus& system_bus);
    ~SleepWatch();
    SleepWatch(const SleepWatch&) = delete;
    SleepWatch& operator=(const SleepWatch&) = delete;

    enum class Event : std::uint8_t { Sleeping, Woke };
    // What logind said since the last call, in order.
    std::vector<Event> take_events();
    // The program did what it had to before sleep: the lock goes, and the computer may sleep.
    void ready_for_sleep();
    // Whether a delay lock is held now.
    bool holds_lock() const { return lock_.valid(); }

private:
    friend struct SleepWatchCalls;
    void take_lock();

    Bus& bus_;
    std::vector<Event> events_;
    io::FileHandle lock_;
    Slot lock_call_;
    Slot sleep_match_;
    NameOwner owner_;
};

}  // namespace desktop
