#include "desktop/power_manager_wakeup.h"

#include <systemd/sd-bus.h>

#include <utility>

#include "desktop/message.h"

namespace desktop {

namespace {

constexpr const char* kService = "org.kde.Solid.PowerManagement";
constexpr const char* kPath = "/org/kde/Solid/PowerManagement";
constexpr const char* kInterface = "org.kde.Solid.PowerManagement";
constexpr const char* kCallbackInterface = "org.kde.PowerManagement";
// The power manager refuses an instant that has passed (the alarm rang meanwhile): not a refusal
// of the way.
constexpr const char* kInvalidTime = "org.kde.PowerDevil.Core.Wakeup.InvalidTime";
constexpr std::uint64_t kAnswerWithinUsec = 5'000'000;

}  // namespace

struct PowerManagerCalls {
    static int callback(sd_bus_message* call, void* data, sd_bus_error*) {
        auto& self = *static_cast<PowerManagerWakeup*>(data);
        std::int32_t cookie = 0;
        if (self.owner_.sent(call) && sd_bus_message_read(call, "i", &cookie) >= 0) {
            self.look_ = true;
        }
        return sd_bus_reply_method_return(call, "");
    }

    static int scheduled(sd_bus_message* reply, void* data, sd_bus_error*) {
        if (data == nullptr) return gone_before_answer(reply);
        auto& self = *static_cast<PowerManagerWakeup*>(data);
        const std::optional<std::int64_t> asked = std::exchange(self.asking_, std::nullopt);
        std::uint32_t cookie = 0;
        if (sd_bus_message_is_method_error(reply, nullptr) > 0) {
            if (sd_bus_message_is_method_error(reply, kInvalidTime) <= 0) self.standing_ = wake::Way::Standing::Refused;
        } else if (sd_bus_message_read(reply, "u", &cookie) >= 0) {
            self.cookie_ = cookie;
            self.scheduled_ = asked;
            self.standing_ = wake::Way::Standing::Works;
        }
        if (self.standing_ != wake::Way::Standing::Refused) self.reconcile();
        return 0;
    }

    // The way went while its schedule call was out: the wake-up it got is taken back at once.
    static int gone_before_answer(sd_bus_message* reply) {
        std::uint32_t cookie = 0;
        if (sd_bus_message_is_method_error(reply, nullptr) > 0 || sd_bus_message_read(reply, "u", &cookie) < 0) return 0;
        sd_bus_call_method_async(sd_bus_message_get_bus(reply), nullptr, kService, kPath, kInterface, "clearWakeup", nullptr,
                                 nullptr, "i", static_cast<std::int32_t>(cookie));
        return 0;
    }
};

namespace {

const sd_bus_vtable kCallbackVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("wakeupCallback", "i", "", PowerManagerCalls::callback, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace

PowerManagerWakeup::PowerManagerWakeup(Bus& bus)
    : bus_(bus), owner_(bus, kService, [this] { owner_changed(owner_.owner()); }) {
    sd_bus_slot* slot = nullptr;
    if (sd_bus_add_object_vtable(bus_.get(), &slot, kCallbackPath, kCallbackInterface, kCallbackVtable, this) >= 0) {
        callback_object_ = Slot(slot);
    }
}

PowerManagerWakeup::~PowerManagerWakeup() {
    if (asking_) {
        // Its answer is still to come: the call is left to the bus, to take back what it brings.
        sd_bus_slot_set_userdata(schedule_call_.get(), nullptr);
        sd_bus_slot_set_floating(schedule_call_.get(), 1);
    }
    clear();
}

void PowerManagerWakeup::wake_at(std::optional<std::int64_t> unix_secs) {
    wanted_ = unix_secs;
    reconcile();
}

bool PowerManagerWakeup::take() { return std::exchange(look_, false); }

// No owner: no power manager. A new one knows nothing of what the one before held.
void PowerManagerWakeup::owner_changed(const std::string& owner) {
    if (owner.empty()) {
        standing_ = Standing::Refused;
        return;
    }
    cookie_.reset();
    scheduled_.reset();
    if (standing_ == Standing::Trying && !asking_) standing_ = Standing::Works;
    reconcile();
}

// Brings the power manager's one wake-up to the instant wanted, one call at a time.
void PowerManagerWakeup::reconcile() {
    if (standing_ == Standing::Refused || asking_ || scheduled_ == wanted_) return;
    clear();
    if (!wanted_) return;
    const char* unique = nullptr;
    sd_bus_get_unique_name(bus_.get(), &unique);
    sd_bus_message* raw = nullptr;
    int r = sd_bus_message_new_method_call(bus_.get(), &raw, kService, kPath, kInterface, "scheduleWakeup");
    const Message call(raw);
    if (r >= 0) r = sd_bus_message_append(raw, "sot", unique != nullptr ? unique : "", kCallbackPath,
                                          static_cast<std::uint64_t>(*wanted_));
    sd_bus_slot* slot = nullptr;
    if (r >= 0) r = sd_bus_call_async(bus_.get(), &slot, raw, &PowerManagerCalls::scheduled, this, kAnswerWithinUsec);
    if (r < 0) {
        standing_ = Standing::Refused;
        return;
    }
    schedule_call_ = Slot(slot);
    asking_ = wanted_;
}

// Takes back the wake-up held, without waiting for the answer.
void PowerManagerWakeup::clear() {
    scheduled_.reset();
    if (!cookie_) return;
    sd_bus_call_method_async(bus_.get(), nullptr, kService, kPath, kInterface, "clearWakeup", nullptr, nullptr, "i",
                             static_cast<std::int32_t>(*std::exchange(cookie_, std::nullopt)));
}

}  // namespace desktop
