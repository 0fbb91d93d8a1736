/*
 * Opens a connection of its own to the session bus, turns it into a monitor and keeps a short
 * description of each message sent by or to the watched connection. The constructor sets ready_
 * only after the bus has accepted BecomeMonitor; if any step fails, seen() returns an empty list.
 * seen() takes in what has arrived and appends it to seen_, so its result grows from call to call.
 */
#include "bus_monitor.h"

#include <cstdlib>

namespace testing_support {

namespace {

std::string describe(sd_bus_message* m) {
    uint8_t type = 0;
    sd_bus_message_get_type(m, &type);
    const char* member = sd_bus_message_get_member(m);
    switch (type) {
        case SD_BUS_MESSAGE_METHOD_CALL: return std::string("call ") + (member != nullptr ? member : "");
        case SD_BUS_MESSAGE_SIGNAL: return std::string("signal ") + (member != nullptr ? member : "");
        case SD_BUS_MESSAGE_METHOD_RETURN: return "return";
        default: return "error";
    }
}

}  // namespace

BusMonitor::BusMonitor(const std::string& watched) : watched_(watched) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    sd_bus* raw = nullptr;
    if (address == nullptr || sd_bus_new(&raw) < 0) return;
    bus_.reset(raw);
    if (sd_bus_set_address(raw, address) < 0 || sd_bus_set_bus_client(raw, 1) < 0 || sd_bus_set_monitor(raw, 1) < 0 ||
        sd_bus_start(raw) < 0) {
        return;
    }
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(raw, &call, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus.Monitoring", "BecomeMonitor") < 0) {
        return;
    }
    const std::string from = "sender='" + watched + "'";
    // Two rules are needed because the conditions within one rule must all hold: a single rule
    // with both would match only messages the connection sends to itself.
    const std::string to = "destination='" + watched + "'";
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // The 2 is the length of the string array and the last argument is the flags. The call waits
    // at most 5 seconds, given in microseconds.
    if (sd_bus_message_append(call, "asu", 2, from.c_str(), to.c_str(), 0u) >= 0 &&
        sd_bus_call(raw, call, 5'000'000, &error, nullptr) >= 0) {
        ready_ = true;
    }
    sd_bus_message_unref(call);
    sd_bus_error_free(&error);
}

std::vector<std::string> BusMonitor::seen() {
    while (ready_) {
        sd_bus_message* m = nullptr;
        const int r = sd_bus_process(bus_.get(), &m);
        if (m != nullptr) {
            // The bus also tells the monitor itself things (that it lost its name): not counted.
            const char* sender = sd_bus_message_get_sender(m);
            const char* destination = sd_bus_message_get_destination(m);
            if ((sender != nullptr && watched_ == sender) || (destination != nullptr && watched_ == destination)) {
                seen_.push_back(describe(m));
            }
            sd_bus_message_unref(m);
        }
        // A positive result means that something was processed, even if no message came out, so
        // the loop goes on until 0 (nothing left) or an error.
        if (r <= 0) break;
    }
    return seen_;
}

}  // namespace testing_support
