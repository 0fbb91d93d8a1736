#pragma once

#include <functional>
#include <string>

#include "desktop/bus.h"

typedef struct sd_bus_message sd_bus_message;

namespace desktop {

// Who owns a well-known name on the bus (org.freedesktop.Notifications, a tray's watcher),
// followed as the name changes hands: the unique name of the connection that holds it. Any client
// of the bus can send a signal with a service's path and interface, so a signal is the service's
// only when its sender is that unique name. The bus itself says who owns a name (its
// NameOwnerChanged, from org.freedesktop.DBus, which no client can send); until its first answer
// the owner is unknown and nothing counts as sent by it.
class NameOwner {
public:
    // `changed` runs (inside the bus's processing) each time the owner is learnt to be another
    // than before, the first answer included; the owner may then be empty (nobody holds the name).
    NameOwner(Bus& bus, std::string name, std::function<void()> changed = {});
    NameOwner(const NameOwner&) = delete;
    NameOwner& operator=(const NameOwner&) = delete;

    const std::string& name() const { return name_; }
    // The owner's unique name; empty while nobody holds the name or before the bus has said.
    const std::string& owner() const { return owner_; }
    // Whether the bus has said who owns the name (perhaps nobody).
    bool known() const { return known_; }
    // Whether `message` comes from the name's present owner.
    bool sent(sd_bus_message* message) const;

private:
    friend struct NameOwnerCalls;
    void learn(std::string owner);

    std::string name_;
    std::function<void()> changed_;
    std::string owner_;
    bool known_ = false;
    Slot change_match_;
    Slot question_;
};

// Whether `message` comes from the bus itself (org.freedesktop.DBus), whose signals no client can
// send in its name.
bool from_bus_driver(sd_bus_message* message);

}  // namespace desktop
