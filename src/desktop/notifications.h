#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "desktop/app_id.h"
#include "desktop/bus.h"
#include "desktop/name_owner.h"
#include "diagnostics/failure_log.h"

namespace desktop {

// A button on a notification: the key comes back when it is pressed, the label is shown.
struct NotificationAction {
    std::string key;
    std::string label;
};

enum class Urgency : std::uint8_t { Low = 0, Normal = 1, Critical = 2 };

struct Notification {
    std::string summary;
    std::string body;
    std::vector<NotificationAction> actions;
    Urgency urgency = Urgency::Normal;
};

// What became of a notification shown: one of its actions was pressed, or it went away.
struct NotificationEvent {
    enum class Kind : std::uint8_t { Action, Closed };
    std::uint64_t ticket = 0;  // what notify() returned for it
    Kind kind = Kind::Closed;
    std::string action;  // the key, for an action

    bool operator==(const NotificationEvent&) const = default;
};

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus), under the program's own name, icon and
// desktop entry. The program plays its own sounds, so the service is asked to stay quiet. Nothing
// here waits: calls are queued on the bus and the bus owner's process() sends them and brings the
// answers and the service's signals back, which take_events() then hands out by ticket. A call the
// service refuses is told to the failure log. Only the service's own signals count (those whose
// sender owns org.freedesktop.Notifications): any other client of the bus could say that one of
// our notifications was pressed. When the service changes hands (it restarted, another took its
// place) the notifications it showed are gone with it: each is told as closed, and the ids of the
// new one are never taken for them.
class Notifications {
public:
    struct Identity {
        std::string app_name = "Vesperly";
        std::string icon = kAppId;           // the installed icon's name
        std::string desktop_entry = kAppId;  // the menu entry, without ".desktop"
    };

    Notifications(Bus& bus, diagnostics::FailureLog& failures, Identity identity);
    Notifications(Bus& bus, diagnostics::FailureLog& failures) : Notifications(bus, failures, Identity{}) {}
    ~Notifications();
    Notifications(const Notifications&) = delete;
    Notifications& operator=(const Notifications&) = delete;

    // Asks for the notification to be shown. Returns its ticket (never 0), or 0 when the call
    // could not even be queued.
    std::uint64_t notify(const Notification& notification);
    // Takes a notification away (the alarm was stopped in the window, say), now or as soon as the
    // service has said which one it is.
    void close(std::uint64_t ticket);
    // Actions pressed and notifications gone since the last call, in the order they came.
    std::vector<NotificationEvent> take_events();
    // Calls sent whose answer has not come yet.
    std::size_t pending() const;
    // The service's ids of the notifications it shows, by ticket, for a run of the program that
    // takes over on another connection.
    std::uint32_t id_of(std::uint64_t ticket) const;
    // Takes away a notification that another connection of the program's showed, by its id.
    void close_shown(std::uint32_t id) { call_close(id); }

private:
    struct Call;
    friend struct NotificationsCalls;
    void forget_answered();
    void call_close(std::uint32_t id);
    void forget_shown();

    Bus& bus_;
    diagnostics::FailureLog& failures_;
    Identity identity_;
    NameOwner service_;
    Slot action_match_;
    Slot closed_match_;
    std::list<Call> calls_;
    std::map<std::uint32_t, std::uint64_t> tickets_;  // the service's id -> ticket, while shown
    std::vector<NotificationEvent> events_;
    std::uint64_t last_ticket_ = 0;
};

}  // namespace desktop
