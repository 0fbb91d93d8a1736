#pragma once

#include <cstddef>
#include <memory>
#include <string>

typedef struct sd_bus sd_bus;

namespace app {

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus). Nothing here waits: the bus is connected on
// the first notification, calls are queued, and pump() sends and reads what it can without
// blocking. Without a session bus or a notification service nothing is shown and nothing is
// reported; a lost connection is made again at the next notification.
class Notifier {
public:
    Notifier();
    ~Notifier();
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    void notify(const std::string& summary, const std::string& body);
    // Moves queued calls and their replies along; cheap and without system calls while nothing
    // is under way. Run once per frame.
    void pump();
    // Calls sent whose reply has not arrived yet.
    std::size_t pending() const { return pending_; }

private:
    struct BusCloser {
        void operator()(sd_bus* bus) const;
    };
    void drop_bus();

    std::unique_ptr<sd_bus, BusCloser> bus_;
    std::size_t pending_ = 0;
};

}  // namespace app
