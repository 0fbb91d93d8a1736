/*
 * Mirrors two boolean properties of the accessibility bus's status object into a pair of flags.
 * Each change of the service's owner clears the flags and sends the new owner a GetAll call, while
 * a signal match set up in the constructor brings later changes. Reply and signal end in the same
 * parser, and either is dropped unless it came from the current owner. The calls do not wait, so
 * answers arrive through callbacks that get the object as their data pointer.
 */
#include "desktop/a11y_status.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <string>

namespace desktop {

namespace {

constexpr const char* kService = "org.a11y.Bus";
constexpr const char* kPath = "/org/a11y/bus";
constexpr const char* kInterface = "org.a11y.Status";

}  // namespace

// The bus's callbacks, which reach into the status.
struct A11yStatusCalls {
    static A11yStatus& status(void* data) { return *static_cast<A11yStatus*>(data); }

    // Reads an a{sv} of properties, taking the two it knows; whatever else is there is skipped.
    static void read_properties(A11yStatus& self, sd_bus_message* m) {
        // Fits both messages because the read position stands at an a{sv} in each: at the start of
        // a GetAll reply, and after the interface name in a signal.
        if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return;
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* name = nullptr;
            if (sd_bus_message_read(m, "s", &name) < 0) return;
            bool* target = std::strcmp(name, "IsEnabled") == 0             ? &self.is_enabled_
                           : std::strcmp(name, "ScreenReaderEnabled") == 0 ? &self.screen_reader_
                                                                            : nullptr;
            // sd-bus stores a "b" as an int, so a bool must not be passed to the read.
            int value = 0;
            // A known name whose variant holds something other than a boolean falls through to the
            // skip, and its flag keeps its value.
            if (target != nullptr && sd_bus_message_enter_container(m, 'v', "b") > 0) {
                if (sd_bus_message_read(m, "b", &value) >= 0) *target = value != 0;
                sd_bus_message_exit_container(m);
            } else if (sd_bus_message_skip(m, "v") < 0) {
                return;
            }
            if (sd_bus_message_exit_container(m) < 0) return;
        }
        sd_bus_message_exit_container(m);
    }

    static int status_answered(sd_bus_message* reply, void* data, sd_bus_error*) {
        A11yStatus& self = status(data);
        if (sd_bus_message_is_method_error(reply, nullptr) > 0 || !self.owner_.sent(reply)) return 0;
        read_properties(self, reply);
        return 0;
    }
    static int properties_changed(sd_bus_message* signal, void* data, sd_bus_error*) {
        A11yStatus& self = status(data);
        if (!self.owner_.sent(signal)) return 0;
        const char* interface = nullptr;
        // This read also moves past the interface name, which read_properties relies on.
        if (sd_bus_message_read(signal, "s", &interface) < 0 || std::strcmp(interface, kInterface) != 0) return 0;
        read_properties(self, signal);
        return 0;
    }
};

A11yStatus::A11yStatus(Bus& bus) : bus_(bus), owner_(bus, kService, [this] { owner_changed(); }) {
    // Narrowed to the service's name by the bus; the sender is checked against its owner here too.
    sd_bus_slot* slot = nullptr;
    const std::string rule = std::string("type='signal',sender='") + kService + "',path='" + kPath +
                             "',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',arg0='" +
                             kInterface + "'";
    if (sd_bus_add_match_async(bus_.get(), &slot, rule.c_str(), &A11yStatusCalls::properties_changed, nullptr, this) >=
        0) {
        properties_match_ = Slot(slot);
    }
}

// Another owner (or none): what it says is asked afresh.
void A11yStatus::owner_changed() {
    is_enabled_ = false;
    screen_reader_ = false;
    // Dropping the slot cancels a call still pending, so a late reply to the former question
    // cannot set the flags just cleared.
    status_call_ = Slot();
    if (owner_.owner().empty()) return;
    sd_bus_slot* slot = nullptr;
    // Addressed to the owner found rather than to kService, in keeping with the sender check in
    // status_answered.
    if (sd_bus_call_method_async(bus_.get(), &slot, owner_.owner().c_str(), kPath, "org.freedesktop.DBus.Properties",
                                 "GetAll", &A11yStatusCalls::status_answered, this, "s", kInterface) >= 0) {
        status_call_ = Slot(slot);
    }
}

}  // namespace desktop
