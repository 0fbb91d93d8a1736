#include "wake/own_timer.h"

namespace wake {

std::unique_ptr<OwnTimer> OwnTimer::make() {
    AlarmTimer::Made made = AlarmTimer::make();
    if (!made.timer) return nullptr;
    return std::unique_ptr<OwnTimer>(new OwnTimer(std::move(*made.timer)));
}

void OwnTimer::wake_at(std::optional<std::int64_t> unix_secs) {
    // An instant the kernel refuses (beyond its range) wakes nobody; the next one is tried afresh.
    if (timer_.set(unix_secs) != 0) timer_.set(std::nullopt);
}

bool OwnTimer::take() { return timer_.take() != AlarmTimer::Came::Nothing; }

}  // namespace wake
