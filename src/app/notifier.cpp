#include "app/notifier.h"

#include <systemd/sd-bus.h>

#include <cstring>

#include <fmt/format.h>

namespace app {

namespace {

constexpr const char* kAppName = "Vesperly";
constexpr const char* kShowing = "a desktop notification was not shown";

}  // namespace

void Notifier::BusCloser::operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }

Notifier::Notifier(diagnostics::FailureLog& failures) : failures_(failures) {}

Notifier::~Notifier() = default;

struct Notifier::Replies {
    static int on_reply(sd_bus_message* reply, void* notifier, sd_bus_error*);
};

// The reply to a call (the notification's id) or an error such as "no such service": either way
// the call is over.
int Notifier::Replies::on_reply(sd_bus_message* reply, void* notifier, sd_bus_error*) {
    auto& self = *static_cast<Notifier*>(notifier);
    if (self.pending_ > 0) --self.pending_;
    if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
        self.failures_.failed(kShowing, fmt::format("{}: {}", error->name != nullptr ? error->name : "",
                                                    error->message != nullptr ? error->message : ""));
    } else {
        self.failures_.succeeded(kShowing);
    }
    return 0;
}

void Notifier::drop_bus(int error) {
    bus_.reset();  // also frees the reply slots, whose callbacks then never run
    pending_ = 0;
    failures_.failed(kShowing, fmt::format("the session bus failed: {}", std::strerror(-error)));
}

void Notifier::notify(const std::string& summary, const std::string& body) {
    if (!bus_) {
        sd_bus* opened = nullptr;
        // Without a session bus there is no desktop to show anything: nothing to tell.
        if (sd_bus_open_user(&opened) < 0) return;
        bus_.reset(opened);
    }
    // No actions; the program plays its own sounds, so the service is asked to stay quiet; the
    // service's default display time.
    const int sent = sd_bus_call_method_async(
        bus_.get(), nullptr, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.Notifications", "Notify", &Replies::on_reply, this, "susssasa{sv}i", kAppName, 0u, "",
        summary.c_str(), body.c_str(), 0, 1, "suppress-sound", "b", 1, -1);
    if (sent < 0) {
        drop_bus(sent);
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
            drop_bus(progressed);
            return;
        }
        if (progressed == 0) return;
    }
}

}  // namespace app
