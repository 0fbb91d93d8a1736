#include "desktop/name_owner.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <utility>

namespace desktop {

namespace {

constexpr const char* kDriver = "org.freedesktop.DBus";
constexpr const char* kDriverPath = "/org/freedesktop/DBus";

std::string text_or_empty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

bool from_bus_driver(sd_bus_message* message) {
    const char* sender = sd_bus_message_get_sender(message);
    return sender != nullptr && std::strcmp(sender, kDriver) == 0;
}

// The bus's callbacks, which reach into the owner.
struct NameOwnerCalls {
    static int changed(sd_bus_message* signal, void* data, sd_bus_error*) {
        auto& self = *static_cast<NameOwner*>(data);
        if (!from_bus_driver(signal)) return 0;
        const char* name = nullptr;
        const char* before = nullptr;
        const char* after = nullptr;
        if (sd_bus_message_read(signal, "sss", &name, &before, &after) < 0) return 0;
        if (name == nullptr || self.name_ != name) return 0;
        self.learn(text_or_empty(after));
        return 0;
    }
    static int answered(sd_bus_message* reply, void* data, sd_bus_error*) {
        auto& self = *static_cast<NameOwner*>(data);
        const char* owner = nullptr;
        // An error is the bus saying that nobody holds the name.
        if (sd_bus_message_is_method_error(reply, nullptr) <= 0 && sd_bus_message_read(reply, "s", &owner) < 0) return 0;
        // A change the bus told of meanwhile is newer than the question: it came in order after it.
        if (!self.known_) self.learn(text_or_empty(owner));
        return 0;
    }
};

NameOwner::NameOwner(Bus& bus, std::string name, std::function<void()> changed)
    : name_(std::move(name)), changed_(std::move(changed)) {
    // The match first, then the question: a change between the two reaches us before the answer.
    const std::string rule = std::string("type='signal',sender='") + kDriver + "',path='" + kDriverPath +
                             "',interface='" + kDriver + "',member='NameOwnerChanged',arg0='" + name_ + "'";
    sd_bus_slot* slot = nullptr;
    if (sd_bus_add_match_async(bus.get(), &slot, rule.c_str(), &NameOwnerCalls::changed, nullptr, this) >= 0) {
        change_match_ = Slot(slot);
    }
    slot = nullptr;
    if (sd_bus_call_method_async(bus.get(), &slot, kDriver, kDriverPath, kDriver, "GetNameOwner", &NameOwnerCalls::answered,
                                 this, "s", name_.c_str()) >= 0) {
        question_ = Slot(slot);
    }
}

bool NameOwner::sent(sd_bus_message* message) const {
    const char* sender = sd_bus_message_get_sender(message);
    return !owner_.empty() && sender != nullptr && owner_ == sender;
}

void NameOwner::learn(std::string owner) {
    const bool first = !known_;
    known_ = true;
    if (!first && owner == owner_) return;
    owner_ = std::move(owner);
    if (changed_) changed_();
}

}  // namespace desktop
