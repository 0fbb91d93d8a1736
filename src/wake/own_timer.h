#pragma once

#include <memory>

#include "wake/alarm_timer.h"
#include "wake/way.h"

namespace wake {

// The computer woken by an alarm-clock timer of the program's own, where it has the right to one
// (root, or a user session that grants CAP_WAKE_ALARM).
class OwnTimer final : public Way {
public:
    // Nullptr without the right.
    static std::unique_ptr<OwnTimer> make();

    void wake_at(std::optional<std::int64_t> unix_secs) override;
    Standing standing() const override { return Standing::Works; }
    int fd() const override { return timer_.fd(); }
    bool take() override;

private:
    explicit OwnTimer(AlarmTimer timer) : timer_(std::move(timer)) {}

    AlarmTimer timer_;
};

}  // namespace wake
