#include "app/notifier.h"

#include <systemd/sd-bus.h>

namespace app {

namespace {

constexpr const char* kAppName = "Vesperly";

// The reply to a call (the notification's id) or an error such as "no such service": either way
// the call is over. `pending` is the notifier's count of calls under way.
int on_reply(sd_bus_message*, void* pending, sd_bus_error*) {
    auto* count = static_cast<std::size_t*>(pending);
    if (*count > 0) --*count;
    return 0;
}

}  // namespace

void Notifier::BusCloser::operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }

Notifier::Notifier() = default;

Notifier::~Notifier() = default;

void Notifier::drop_bus() {
    bus_.reset();  // also frees the reply slots, whose callbacks then never run
    pending_ = 0;
}

void Notifier::notify(const std::string& summary, const std::string& body) {
    if (!bus_) {
        sd_bus* opened = nullptr;
        if (sd_bus_open_user(&opened) < 0) return;
        bus_.reset(opened);
    }
    // No actions; the program plays its own sounds, so the service is asked to stay quiet; the
    // service's default display time.
    const int sent = sd_bus_call_method_async(
        bus_.get(), nullptr, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.Notifications", "Notify", &on_reply, &pending_, "susssasa{sv}i", kAppName, 0u, "",
        summary.c_str(), body.c_str(), 0, 1, "suppress-sound", "b", 1, -1);
    if (sent < 0) {
        drop_bus();
        return;
    }
    ++pending_;
    pump();
}

void Notifier::pump() {
    if (!bus_ || pending_ == 0) return;
    for (;;) {
        const int progressed = sd_bus_process(bus_.get(), nullptr);
        if (progressed < 0) {
            drop_bus();
            return;
        }
        if (progressed == 0) return;
    }
}

}  // namespace app
