#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/bus.h"
#include "desktop/name_owner.h"
#include "wake/way.h"

namespace desktop {

// The computer woken by Plasma's power manager (org.kde.Solid.PowerManagement on the session bus),
// which holds the alarm-clock timer for the programs of the session: scheduleWakeup(service, path,
// timestamp) gives a cookie and clearWakeup(cookie) takes the wake-up back, so a new instant is a
// clear and a schedule. When the power manager wakes the computer it calls wakeupCallback(cookie)
// (org.kde.PowerManagement) on the object given here, which makes the clocks look at the time; a
// call from anyone else is answered and ignored. Without the service, or one that refuses or does
// not answer within the time limit, it does not work. Nothing here waits: the bus owner's
// process() moves it along. Made from a connected bus, and made again on a new one.
class PowerManagerWakeup final : public wake::Way {
public:
    static constexpr const char* kCallbackPath = "/app/vesperly/Vesperly/Wakeup";

    explicit PowerManagerWakeup(Bus& bus);
    // Takes back the wake-up it scheduled.
    ~PowerManagerWakeup() override;
    PowerManagerWakeup(const PowerManagerWakeup&) = delete;
    PowerManagerWakeup& operator=(const PowerManagerWakeup&) = delete;

    void wake_at(std::optional<std::int64_t> unix_secs) override;
    Standing standing() const override { return standing_; }
    bool take() override;

private:
    friend struct PowerManagerCalls;
    void owner_changed(const std::string& owner);
    void reconcile();
    void clear();

    Bus& bus_;
    Standing standing_ = Standing::Trying;
    std::optional<std::int64_t> wanted_;
    std::optional<std::int64_t> scheduled_;  // the instant the cookie stands for
    std::optional<std::uint32_t> cookie_;
    std::optional<std::int64_t> asking_;     // the instant of the schedule call awaiting its answer
    bool look_ = false;
    Slot callback_object_;
    Slot schedule_call_;
    NameOwner owner_;  // last: its answer may come while the rest is made
};

}  // namespace desktop
