#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "wake/way.h"

namespace wake {

// Keeps the computer's one wake-up at the instant the alarms want, through the first of the ways
// given that works: the first is made once an instant is wanted, each next one when the one before
// it refuses (or is not there), and is told the instant wanted at once.
class Keeper {
public:
    // Makes a way; nullptr when it is not there at all (no right, no helper, no session bus).
    using Maker = std::function<std::unique_ptr<Way>()>;

    explicit Keeper(std::vector<Maker> makers);

    // The instant to wake at (Unix seconds), or none. The way in use is told only of a change.
    void wake_at(std::optional<std::int64_t> unix_secs);
    // Takes what came from the way in use; one that refused gives way to the next. True when the
    // wake-up fired or the wall clock was set: the clocks should look at the time now.
    bool take();
    // Tells the way in use the instant once more (before the computer sleeps).
    void renew();
    // Starts again from the first way (a new session bus, say).
    void start_over();

    enum class Outlook : std::uint8_t {
        Trying,  // a way was asked and has not answered yet, or none was needed yet
        Wakes,   // a way works
        Cannot,  // none of them can wake the computer
    };
    Outlook outlook() const;
    // The way in use's descriptor, to wake the loop (-1 for none).
    int fd() const;

private:
    void settle();

    std::vector<Maker> makers_;
    std::size_t next_ = 0;  // the maker to try next
    std::unique_ptr<Way> way_;
    std::optional<std::int64_t> wanted_;
};

}  // namespace wake
