#include "desktop/name_owner.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <utility>

namespace desktop {

struct NameOwnerCalls {
    static int answered(sd_bus_message* reply, void* data, sd_bus_error*) {
        auto& self = *static_cast<NameOwner*>(data);
        const char* owner = nullptr;
        if (sd_bus_message_is_method_error(reply, nullptr) > 0 || sd_bus_message_read(reply, "s", &owner) < 0) owner = "";
        // A change that came first is newer than this answer.
        if (!self.owner_) self.heard(owner);
        return 0;
    }
    static int changed(sd_bus_message* signal, void* data, sd_bus_error*) {
        auto& self = *static_cast<NameOwner*>(data);
        const char* name = nullptr;
        const char* old_owner = nullptr;
        const char* new_owner = nullptr;
        if (sd_bus_message_read(signal, "sss", &name, &old_owner, &new_owner) < 0 || self.name_ != name) return 0;
        self.heard(new_owner);
        return 0;
    }
};

NameOwner::NameOwner(Bus& bus, std::string name, std::function<void(const std::string& owner)> changed)
    : name_(std::move(name)), changed_(std::move(changed)) {
    // The bus itself tells of changes; the match takes only its word, for this name.
    const std::string rule = "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                             "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" + name_ + "'";
    sd_bus_slot* slot = nullptr;
    if (sd_bus_add_match_async(bus.get(), &slot, rule.c_str(), &NameOwnerCalls::changed, nullptr, this) >= 0) {
        changes_ = Slot(slot);
    }
    slot = nullptr;
    if (sd_bus_call_method_async(bus.get(), &slot, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "GetNameOwner", &NameOwnerCalls::answered, this, "s", name_.c_str()) >= 0) {
        question_ = Slot(slot);
    } else {
        owner_ = std::string();
    }
}

bool NameOwner::is_owner(const char* sender) const {
    return sender != nullptr && owner_ && !owner_->empty() && *owner_ == sender;
}

void NameOwner::heard(const std::string& owner) {
    owner_ = owner;
    if (changed_) changed_(owner);
}

}  // namespace desktop
