#pragma once

#include <cstdint>
#include <optional>

#include "io/file_handle.h"

namespace wake {

// An alarm-clock timer of the kernel (timerfd on CLOCK_REALTIME_ALARM): set for an instant of the
// wall clock, it wakes the computer from suspend when that instant comes. Making one needs the
// right to wake the computer (CAP_WAKE_ALARM). It tells of a change of the wall clock too, so that
// its owner can look again at which instant it wants.
//
// The kernel's timer is held only while it is set: disarmed, it is closed. Its descriptor's number
// stays the same all along (a quiet eventfd stands in for it meanwhile), so that a loop watching it
// need not be told.
class AlarmTimer {
public:
    struct Made;
    static Made make();

    AlarmTimer(AlarmTimer&&) noexcept = default;
    AlarmTimer& operator=(AlarmTimer&&) noexcept = default;

    // Sets the timer for `unix_secs` (absolute, so it follows changes of the wall clock) or
    // closes it. 0 when done, else the error number.
    int set(std::optional<std::int64_t> unix_secs);
    std::optional<std::int64_t> armed() const { return at_; }

    // Readable when the timer fired or the wall clock was set.
    int fd() const { return fd_.get(); }

    enum class Came : std::uint8_t { Nothing, Fired, ClockSet };
    // After fd() was readable. A timer that fired is closed; a clock that was set leaves it set as
    // it was (done again).
    Came take();

private:
    explicit AlarmTimer(io::FileHandle fd) : fd_(std::move(fd)) {}
    int hold_timer();
    int hold_nothing();

    io::FileHandle fd_;
    bool holds_timer_ = false;
    std::optional<std::int64_t> at_;
};

struct AlarmTimer::Made {
    std::optional<AlarmTimer> timer;
    int error = 0;  // when there is none: EPERM without the right
};

}  // namespace wake
