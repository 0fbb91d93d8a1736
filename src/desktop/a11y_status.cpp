#include "desktop/a11y_status.h"

#include <systemd/sd-bus.h>

#include <cstring>

namespace desktop {

namespace {

constexpr const char* kService = "org.a11y.Bus";
constexpr const char* kPath = "/org/a11y/bus";
constexpr const char* kInterface = "org.a11y.Status";
// How long an answer may take before the program goes on without one.
constexpr std::uint64_t kAnswerWithin = 2'000'000;  // microseconds

}  // namespace

// The bus's callbacks, which reach into the status.
struct A11yStatusCalls {
    static A11yStatus& status(void* data) { return *static_cast<A11yStatus*>(data); }

    // Reads an a{sv} of properties, taking the two it knows; whatever else is there is skipped.
    static void read_properties(A11yStatus& self, sd_bus_message* m) {
        if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return;
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* name = nullptr;
            if (sd_bus_message_read(m, "s", &name) < 0) return;
            bool* target = std::strcmp(name, "IsEnabled") == 0             ? &self.is_enabled_
                           : std::strcmp(name, "ScreenReaderEnabled") == 0 ? &self.screen_reader_
                                                                            : nullptr;
            int value = 0;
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

    static int owner_answered(sd_bus_message* reply, void* data, sd_bus_error*) {
        A11yStatus& self = status(data);
        const char* owner = nullptr;
        if (sd_bus_message_is_method_error(reply, nullptr) > 0 || sd_bus_message_read(reply, "s", &owner) < 0) return 0;
        self.owner_ = owner;
        self.ask_status();
        return 0;
    }
    static int status_answered(sd_bus_message* reply, void* data, sd_bus_error*) {
        A11yStatus& self = status(data);
        if (sd_bus_message_is_method_error(reply, nullptr) > 0) return 0;
        const char* sender = sd_bus_message_get_sender(reply);
        if (sender == nullptr || self.owner_ != sender) return 0;
        read_properties(self, reply);
        return 0;
    }
    static int owner_changed(sd_bus_message* signal, void* data, sd_bus_error*) {
        A11yStatus& self = status(data);
        const char* sender = sd_bus_message_get_sender(signal);
        if (sender == nullptr || std::strcmp(sender, "org.freedesktop.DBus") != 0) return 0;
        const char* name = nullptr;
        const char* before = nullptr;
        const char* after = nullptr;
        if (sd_bus_message_read(signal, "sss", &name, &before, &after) < 0 || std::strcmp(name, kService) != 0) return 0;
        self.owner_ = after != nullptr ? after : "";
        self.is_enabled_ = false;
        self.screen_reader_ = false;
        if (!self.owner_.empty()) self.ask_status();
        return 0;
    }
    static int properties_changed(sd_bus_message* signal, void* data, sd_bus_error*) {
        A11yStatus& self = status(data);
        const char* sender = sd_bus_message_get_sender(signal);
        if (sender == nullptr || self.owner_.empty() || self.owner_ != sender) return 0;
        const char* interface = nullptr;
        if (sd_bus_message_read(signal, "s", &interface) < 0 || std::strcmp(interface, kInterface) != 0) return 0;
        read_properties(self, signal);
        return 0;
    }
};

A11yStatus::A11yStatus(Bus& bus) : bus_(bus) {
    sd_bus_slot* slot = nullptr;
    const std::string owner_rule = std::string("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop."
                                               "DBus',member='NameOwnerChanged',arg0='") +
                                   kService + "'";
    if (sd_bus_add_match_async(bus_.get(), &slot, owner_rule.c_str(), &A11yStatusCalls::owner_changed, nullptr, this) >=
        0) {
        owner_match_ = Slot(slot);
    }
    // Narrowed to the service's name by the bus; the sender is checked against its owner here too.
    slot = nullptr;
    const std::string rule = std::string("type='signal',sender='") + kService + "',path='" + kPath +
                             "',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',arg0='" +
                             kInterface + "'";
    if (sd_bus_add_match_async(bus_.get(), &slot, rule.c_str(), &A11yStatusCalls::properties_changed, nullptr, this) >=
        0) {
        properties_match_ = Slot(slot);
    }
    ask_owner();
}

A11yStatus::~A11yStatus() = default;

void A11yStatus::ask_owner() {
    sd_bus_message* raw = nullptr;
    if (sd_bus_message_new_method_call(bus_.get(), &raw, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "GetNameOwner") < 0) {
        return;
    }
    sd_bus_slot* slot = nullptr;
    if (sd_bus_message_append(raw, "s", kService) >= 0 &&
        sd_bus_call_async(bus_.get(), &slot, raw, &A11yStatusCalls::owner_answered, this, kAnswerWithin) >= 0) {
        owner_call_ = Slot(slot);
    }
    sd_bus_message_unref(raw);
}

void A11yStatus::ask_status() {
    sd_bus_slot* slot = nullptr;
    sd_bus_message* raw = nullptr;
    if (sd_bus_message_new_method_call(bus_.get(), &raw, owner_.c_str(), kPath, "org.freedesktop.DBus.Properties",
                                       "GetAll") < 0) {
        return;
    }
    if (sd_bus_message_append(raw, "s", kInterface) >= 0 &&
        sd_bus_call_async(bus_.get(), &slot, raw, &A11yStatusCalls::status_answered, this, kAnswerWithin) >= 0) {
        status_call_ = Slot(slot);
    }
    sd_bus_message_unref(raw);
}

}  // namespace desktop
