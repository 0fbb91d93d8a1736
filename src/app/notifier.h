#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "diagnostics/failure_log.h"

typedef struct sd_bus sd_bus;

namespace app {

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus). Nothing here waits: the bus is connected on
// the first notification, calls are queued, and pump() sends and reads what it can without
// blocking. Without a session bus nothing is shown. A call the bus or the service answers with an
// error (no notification service, say) or a connection that fails is told to `failures`, with the
// D-Bus error's name and message; a lost connection is made again at the next notification.
class Notifier {
public:
    explicit Notifier(diagnostics::FailureLog& failures);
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
    struct Replies;  // the bus calls back with the replies
    void drop_bus(int error);

    diagnostics::FailureLog& failures_;
    std::unique_ptr<sd_bus, BusCloser> bus_;
    std::size_t pending_ = 0;
};

}  // namespace app
