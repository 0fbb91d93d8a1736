/*
 * Keeps one descriptor number and switches what lies beneath it between a kernel timer and an
 * eventfd that is never written. set chooses which is held, and take reads the timer, then closes
 * or sets it again through set. holds_timer_ tells which one fd_ refers to, and at_ keeps the
 * instant for setting it again.
 */
#include "wake/alarm_timer.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace wake {

namespace {

io::FileHandle new_timer() { return io::FileHandle(::timerfd_create(CLOCK_REALTIME_ALARM, TFD_CLOEXEC | TFD_NONBLOCK)); }
io::FileHandle new_quiet() { return io::FileHandle(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)); }

}  // namespace

AlarmTimer::Made AlarmTimer::make() {
    // Whether the kernel lets this process have one at all.
    if (!new_timer().valid()) return {std::nullopt, errno};
    io::FileHandle quiet = new_quiet();
    if (!quiet.valid()) return {std::nullopt, errno};
    return {AlarmTimer(std::move(quiet)), 0};
}

int AlarmTimer::set(std::optional<std::int64_t> unix_secs) {
    if (!unix_secs) {
        at_.reset();
        return hold_nothing();
    }
    // The timer must be in place first: timerfd_settime fails on the eventfd.
    if (const int error = hold_timer()) return error;
    itimerspec when{};
    when.it_value.tv_sec = static_cast<std::time_t>(*unix_secs);
    // With these flags a jump of the wall clock makes the next read fail with ECANCELED, which
    // take reports as ClockSet.
    if (::timerfd_settime(fd_.get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) != 0) return errno;
    at_ = unix_secs;
    return 0;
}

AlarmTimer::Came AlarmTimer::take() {
    if (!holds_timer_) return Came::Nothing;
    std::uint64_t expirations = 0;
    if (::read(fd_.get(), &expirations, sizeof expirations) == sizeof expirations) {
        set(std::nullopt);
        return Came::Fired;
    }
    if (errno != ECANCELED) return Came::Nothing;
    if (at_) set(at_);
    return Came::ClockSet;
}

// The kernel's timer, or the quiet stand-in, takes the descriptor's number (dup3 closes what held
// it before).
int AlarmTimer::hold_timer() {
    if (holds_timer_) return 0;
    const io::FileHandle timer = new_timer();
    // dup3 does not carry close-on-exec over, so it is asked for again. On failure fd_ still
    // refers to what it held.
    if (!timer.valid() || ::dup3(timer.get(), fd_.get(), O_CLOEXEC) < 0) return errno;
    holds_timer_ = true;
    return 0;
}

int AlarmTimer::hold_nothing() {
    if (!holds_timer_) return 0;
    const io::FileHandle quiet = new_quiet();
    if (!quiet.valid() || ::dup3(quiet.get(), fd_.get(), O_CLOEXEC) < 0) return errno;
    holds_timer_ = false;
    return 0;
}

}  // namespace wake
