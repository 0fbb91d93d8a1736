#pragma once

#include <cstdint>
#include <optional>

namespace wake {

// One way of waking the computer from suspend at an instant of the wall clock: an alarm-clock
// timer of the program's own, a helper that holds one, the desktop's power manager.
class Way {
public:
    // Whether the way can wake the computer, as far as it knows yet.
    enum class Standing : std::uint8_t {
        Trying,   // asked, no answer yet
        Works,
        Refused,  // it cannot (no right, no such service, it went away): another way must
    };

    virtual ~Way() = default;

    // The one instant to wake at, Unix seconds, replacing the one before; none: no wake-up.
    virtual void wake_at(std::optional<std::int64_t> unix_secs) = 0;
    virtual Standing standing() const = 0;
    // A descriptor that becomes readable when something comes from the way (-1 for none: what it
    // has comes over the bus).
    virtual int fd() const { return -1; }
    // Takes what came. True when the wake-up fired or the wall clock was set: the clocks should
    // look at the time now.
    virtual bool take() { return false; }
};

}  // namespace wake
