/*
 * Turns logind's PrepareForSleep signal into a queue of events and holds a delay lock between
 * sleeps. The constructor subscribes and asks for the first lock; the reply callback stores the
 * lock's descriptor, ready_for_sleep() closes it, and the waking signal asks for a new one. The
 * callbacks get the SleepWatch as a raw pointer, so the object must stay at one address.
 */
#include "desktop/sleep_watch.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>

#include <utility>

namespace desktop {

namespace {

constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

}  // namespace

struct SleepWatchCalls {
    static int prepare_for_sleep(sd_bus_message* signal, void* data, sd_bus_error*) {
        auto& self = *static_cast<SleepWatch*>(data);
        int sleeping = 0;
        // A "b" is read into an int, not a bool, as sd-bus writes a whole int there.
        if (!self.owner_.sent(signal) || sd_bus_message_read(signal, "b", &sleeping) < 0) {
            return 0;
        }
        self.events_.push_back(sleeping ? SleepWatch::Event::Sleeping : SleepWatch::Event::Woke);
        // If the last lock was never let go, take_lock() finds it still valid and sends nothing.
        if (!sleeping) self.take_lock();
        return 0;
    }
    static int locked(sd_bus_message* reply, void* data, sd_bus_error*) {
        auto& self = *static_cast<SleepWatch*>(data);
        int fd = -1;
        // An error reply leaves lock_ as it was, so holds_lock() stays false until a later wake
        // asks again.
        if (sd_bus_message_is_method_error(reply, nullptr) > 0 || sd_bus_message_read(reply, "h", &fd) < 0) return 0;
        // The message owns the descriptor it brought: the lock is a copy of it.
        self.lock_ = io::FileHandle(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
        return 0;
    }
};

SleepWatch::SleepWatch(Bus& system_bus) : bus_(system_bus), owner_(system_bus, kService) {
    sd_bus_slot* slot = nullptr;
    if (sd_bus_match_signal_async(bus_.get(), &slot, nullptr, kPath, kManager, "PrepareForSleep",
                                  &SleepWatchCalls::prepare_for_sleep, nullptr, this) >= 0) {
        sleep_match_ = Slot(slot);
    }
    take_lock();
}

SleepWatch::~SleepWatch() = default;

std::vector<SleepWatch::Event> SleepWatch::take_events() { return std::exchange(events_, {}); }

void SleepWatch::ready_for_sleep() {
    lock_call_ = Slot();  // a lock still on its way is not wanted either
    lock_.close();
}

void SleepWatch::take_lock() {
    if (lock_.valid()) return;
    sd_bus_slot* slot = nullptr;
    if (sd_bus_call_method_async(bus_.get(), &slot, kService, kPath, kManager, "Inhibit", &SleepWatchCalls::locked, this,
                                 "ssss", "sleep", "Vesperly", "Setting the wake-up for the next alarm", "delay") >= 0) {
        lock_call_ = Slot(slot);
    }
}

}  // namespace desktop
