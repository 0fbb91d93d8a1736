/*
 * Turns a quit signal into a readable eventfd that a main loop can wait on. listen() publishes the
 * descriptor in a global before it installs the handler, the handler adds one to the eventfd's
 * counter, and take() reads that counter back to zero.
 */
#include "launch/quit_signals.h"

#include "io/descriptors.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace launch {

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};

// A signal handler reaches nothing but what is global: the descriptor it writes to. Only one
// QuitSignals object exists at a time.
std::atomic<int> signal_fd{-1};

void on_quit_signal(int) {
    // The handler may interrupt code that is about to check errno, so its value must survive the
    // write.
    const int saved = errno;
    const std::uint64_t one = 1;
    const int fd = signal_fd.load();
    if (fd >= 0 && ::write(fd, &one, sizeof one) < 0) {
        // Nothing to do from inside a handler; the eventfd only fails when it is full.
    }
    errno = saved;
}

bool is_eventfd(int fd) { return io::descriptor_target(fd) == "anon_inode:[eventfd]"; }

}  // namespace

QuitSignals::QuitSignals() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) { listen(); }

QuitSignals::QuitSignals(int inherited) {
    if (inherited >= 0 && is_eventfd(inherited)) {
        fd_ = io::FileHandle(inherited);
        ::fcntl(fd_.get(), F_SETFD, FD_CLOEXEC);
    } else {
        fd_ = io::FileHandle(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    }
    listen();
    // Unblocking comes last: a signal held back across the exec is delivered at once and needs the
    // handler already in place.
    const sigset_t held = signal_set();
    ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
}

sigset_t QuitSignals::signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kQuitSignals) sigaddset(&set, signal);
    return set;
}

void QuitSignals::listen() {
    if (!fd_.valid()) return;
    signal_fd.store(fd_.get());
    struct sigaction action {};
    action.sa_handler = &on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kQuitSignals) ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    if (!fd_.valid()) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // Default handling returns before the global is cleared; the other way round, a signal in
    // between would be swallowed.
    for (const int signal : kQuitSignals) ::sigaction(signal, &action, nullptr);
    signal_fd.store(-1);
}

bool QuitSignals::take() {
    std::uint64_t count = 0;
    // Three signals before one read give a count of 3; that read clears it, so the next take()
    // finds nothing and returns false.
    return fd_.valid() && ::read(fd_.get(), &count, sizeof count) == static_cast<ssize_t>(sizeof count) && count > 0;
}

}  // namespace launch
