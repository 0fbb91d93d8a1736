#pragma once

#include <functional>
#include <optional>
#include <string>

#include "desktop/bus.h"

namespace desktop {

// Who owns a well-known name on a bus, kept up to date: asked once (GetNameOwner), then followed
// through the bus's NameOwnerChanged. Signals and calls that claim to come from a service count
// only when their sender is this owner.
class NameOwner {
public:
    // `changed` runs after each answer or change, with the new owner (empty: none).
    NameOwner(Bus& bus, std::string name, std::function<void(const std::string& owner)> changed);
    NameOwner(const NameOwner&) = delete;
    NameOwner& operator=(const NameOwner&) = delete;

    // Whether the first answer came.
    bool known() const { return owner_.has_value(); }
    // The owner's unique name; empty while unknown or when nobody owns the name.
    std::string owner() const { return owner_.value_or(std::string()); }
    // Whether `sender` is the owner.
    bool is_owner(const char* sender) const;

private:
    friend struct NameOwnerCalls;
    void heard(const std::string& owner);

    std::string name_;
    std::function<void(const std::string&)> changed_;
    std::optional<std::string> owner_;
    Slot question_;
    Slot changes_;
};

}  // namespace desktop
