#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace testing_support {

// Runs a test in a time zone (a TZ value) and puts the process's zone back afterwards.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone) {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        use(zone);
    }
    ~ScopedZone() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

    // Moves the test to another zone, as a change of the system's zone does.
    static void use(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

// A Unix time from a UTC date and time ("2025-01-06 07:30:00"); -1 when the text is not one.
inline std::int64_t utc(const char* text) {
    std::tm t{};
    const char* end = strptime(text, "%Y-%m-%d %H:%M:%S", &t);
    if (end == nullptr || *end != '\0') return -1;
    return timegm(&t);
}

}  // namespace testing_support
