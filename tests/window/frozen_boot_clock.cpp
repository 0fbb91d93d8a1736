// Preloaded into the program by the picture tests: CLOCK_BOOTTIME, which the program's frame time
// comes from, stands still at its first reading, while every other clock runs on. The scene's
// animation then stays at its start however many frames are drawn, and the frames keep ticking.
//
// Where FROZEN_BOOT_CLOCK_FILE names a file, the clock stands that many seconds (a decimal number
// in the file) past its first reading instead, read again at every call: a test moves the frame
// time to the moments it wants to see by writing the file.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

namespace {

// The seconds in the file, 0 without one.
double offset_seconds() {
    static const char* const path = std::getenv("FROZEN_BOOT_CLOCK_FILE");
    if (path == nullptr) return 0.0;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0.0;
    char text[64] = {};
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0) return 0.0;
    const double seconds = std::strtod(text, nullptr);
    return std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, struct timespec* ts) {
    using ClockGettime = int (*)(clockid_t, struct timespec*);
    static const auto real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
    if (clock != CLOCK_BOOTTIME) return real(clock, ts);
    static const timespec frozen = [] {
        timespec first{};
        real(CLOCK_BOOTTIME, &first);
        return first;
    }();
    const double offset = offset_seconds();
    const double whole = std::floor(offset);
    long nanoseconds = frozen.tv_nsec + std::lround((offset - whole) * 1e9);
    time_t seconds = frozen.tv_sec + static_cast<time_t>(whole);
    if (nanoseconds >= 1000000000L) {
        nanoseconds -= 1000000000L;
        ++seconds;
    }
    ts->tv_sec = seconds;
    ts->tv_nsec = nanoseconds;
    return 0;
}
