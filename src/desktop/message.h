#pragma once

#include <memory>

#include <systemd/sd-bus.h>

namespace desktop {

// Owns one bus message (one the program builds, or a reference it took to one).
struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

}  // namespace desktop
