#pragma once

#include <systemd/sd-bus.h>

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// A monitor on the session bus (org.freedesktop.DBus.Monitoring): sees a copy of every message
// sent by or to one connection, from the moment it is made.
class BusMonitor {
public:
    explicit BusMonitor(const std::string& watched);
    bool ready() const { return ready_; }
    // The messages seen so far, each as "type member" (a method call's or signal's member, or
    // "return"/"error"), without waiting.
    std::vector<std::string> seen();

private:
    struct Unref {
        void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
    };
    std::string watched_;
    std::unique_ptr<sd_bus, Unref> bus_;
    std::vector<std::string> seen_;
    bool ready_ = false;
};

}  // namespace testing_support
