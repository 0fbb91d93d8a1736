// Preloaded into the program by the picture test: CLOCK_BOOTTIME, which the program's frame time
// comes from, stands still at its first reading, while every other clock runs on. The scene's
// animation then stays at its start however many frames are drawn, and the frames keep ticking.
#include <dlfcn.h>
#include <time.h>

extern "C" int clock_gettime(clockid_t clock, struct timespec* ts) {
    using ClockGettime = int (*)(clockid_t, struct timespec*);
    static const auto real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
    if (clock != CLOCK_BOOTTIME) return real(clock, ts);
    static const timespec frozen = [] {
        timespec first{};
        real(CLOCK_BOOTTIME, &first);
        return first;
    }();
    *ts = frozen;
    return 0;
}
