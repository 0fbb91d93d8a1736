// Preloaded into the program by the window tests: counts its frames, as the readings of
// CLOCK_BOOTTIME (the program's clock, read once at the start of every frame and of every step of
// the clocks without a window), and writes the count to the file FRAME_COUNT_FILE names after
// each one. Every other clock, and the reading itself, are left as they are.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

extern "C" int clock_gettime(clockid_t clock, struct timespec* ts) {
    using ClockGettime = int (*)(clockid_t, struct timespec*);
    static const auto real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
    const int result = real(clock, ts);
    if (clock != CLOCK_BOOTTIME) return result;
    static std::atomic<unsigned long> frames{0};
    static const char* const path = std::getenv("FRAME_COUNT_FILE");
    const unsigned long count = ++frames;
    if (path == nullptr) return result;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%020lu\n", count);
    const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (pwrite(fd, text, static_cast<size_t>(length), 0) < 0) {
            // The test sees the count stand still.
        }
        close(fd);
    }
    return result;
}
