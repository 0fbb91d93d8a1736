/*
 * Sends Notify and CloseNotification to the desktop's notification service as asynchronous calls
 * and turns its replies and signals into events keyed by ticket. notify() hands out a ticket at
 * once; the reply later brings the service's id, and tickets_ maps that id back to the ticket,
 * because signals carry just the id. A call under way sits in calls_, and its address is what
 * sd-bus hands to the reply callback. The callback marks the call answered, and a later notify(),
 * close() or take_events() removes it.
 */
#include "desktop/notifications.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "desktop/message.h"

namespace desktop {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kShowing = "a desktop notification was not shown";

// The whole Notify call: app name, no notification replaced, icon, texts, actions as key and label
// in turn, hints, the service's own display time.
int append_notify(sd_bus_message* m, const Notifications::Identity& identity, const Notification& n) {
    int r = sd_bus_message_append(m, "susss", identity.app_name.c_str(), 0u, identity.icon.c_str(), n.summary.c_str(),
                                  n.body.c_str());
    if (r < 0) return r;
    // The array is opened and closed even when there are no actions, since the call's signature
    // needs it.
    if ((r = sd_bus_message_open_container(m, 'a', "s")) < 0) return r;
    for (const NotificationAction& action : n.actions) {
        if ((r = sd_bus_message_append(m, "ss", action.key.c_str(), action.label.c_str())) < 0) return r;
    }
    if ((r = sd_bus_message_close_container(m)) < 0) return r;
    // The 3 counts the hints that follow, each a name, a type and a value. sd-bus walks the
    // arguments by it, so it has to change with them.
    return sd_bus_message_append(m, "a{sv}i", 3, "urgency", "y", static_cast<std::uint8_t>(n.urgency), "desktop-entry",
                                 "s", identity.desktop_entry.c_str(), "suppress-sound", "b", 1, -1);
}

}  // namespace

// One Notify or CloseNotification call. sd-bus keeps its address as callback data, so it lives in
// a std::list, where adding or removing others does not move it.
struct Notifications::Call {
    Notifications* owner = nullptr;
    std::uint64_t ticket = 0;  // 0 for a call that closes a notification
    // Set by close() while the Notify reply is still out: there is no id to close yet, so the
    // reply's handler does it.
    bool close_when_known = false;
    bool answered = false;
    Slot slot;
};

// The bus's callbacks, which reach into the notifications.
struct NotificationsCalls {
    static int reply(sd_bus_message* reply, void* data, sd_bus_error*) {
        auto& call = *static_cast<Notifications::Call*>(data);
        answered(*call.owner, call, reply);
        return 0;
    }
    static int action(sd_bus_message* signal, void* self, sd_bus_error*) {
        signalled(*static_cast<Notifications*>(self), signal, NotificationEvent::Kind::Action);
        return 0;
    }
    static int closed(sd_bus_message* signal, void* self, sd_bus_error*) {
        signalled(*static_cast<Notifications*>(self), signal, NotificationEvent::Kind::Closed);
        return 0;
    }

    static void answered(Notifications& self, Notifications::Call& call, sd_bus_message* reply) {
        call.answered = true;  // the slot goes with the call, outside this callback
        if (sd_bus_message_is_method_error(reply, nullptr) > 0) {
            // A refused close is dropped. A refused Notify is logged and brings no id, so no event
            // follows for its ticket.
            if (call.ticket != 0) refused(self, sd_bus_message_get_error(reply));
            return;
        }
        if (call.ticket == 0) return;
        self.failures_.succeeded(kShowing);
        std::uint32_t id = 0;
        if (sd_bus_message_read(reply, "u", &id) < 0) return;
        // An id means something only to the service that gave it: filed after a change of owner,
        // it could match another notification of the new one.
        if (!self.service_.sent(reply)) {
            // Shown by a service that has gone since: it went with it.
            if (!call.close_when_known) self.events_.push_back({call.ticket, NotificationEvent::Kind::Closed, ""});
            return;
        }
        // With close(5) called before the reply, a reply with id 12 sends CloseNotification(12).
        // The id is not filed, so the closing signal makes no event.
        if (call.close_when_known) {
            self.call_close(id);
        } else {
            self.tickets_[id] = call.ticket;
        }
    }

    static void refused(Notifications& self, const sd_bus_error* error) {
        const std::string name = error != nullptr && error->name != nullptr ? error->name : "";
        const std::string message = error != nullptr && error->message != nullptr ? error->message : "";
        self.failures_.failed(kShowing, name + ": " + message);
    }

    static void signalled(Notifications& self, sd_bus_message* signal, NotificationEvent::Kind kind) {
        if (!self.service_.sent(signal)) return;
        std::uint32_t id = 0;
        const char* key = nullptr;
        std::uint32_t reason = 0;
        // Both signals start with the id. The action's key or the reason for closing follows; the
        // reason is read but not passed on.
        const int r = kind == NotificationEvent::Kind::Action ? sd_bus_message_read(signal, "us", &id, &key)
                                                              : sd_bus_message_read(signal, "uu", &id, &reason);
        if (r < 0) return;
        const auto shown = self.tickets_.find(id);
        if (shown == self.tickets_.end()) return;
        // The ticket is taken from the map entry before the erase below. An action keeps the
        // entry, as the closing signal may still come.
        self.events_.push_back({shown->second, kind, key != nullptr ? key : ""});
        if (kind == NotificationEvent::Kind::Closed) self.tickets_.erase(shown);
    }
};

Notifications::Notifications(Bus& bus, diagnostics::FailureLog& failures, Identity identity)
    : bus_(bus), failures_(failures), identity_(std::move(identity)), service_(bus, kService, [this] { forget_shown(); }) {
    // The service tells every listener about every notification; those of others are ignored.
    sd_bus_slot* slot = nullptr;
    if (sd_bus_match_signal_async(bus_.get(), &slot, nullptr, kPath, kInterface, "ActionInvoked", &NotificationsCalls::action, nullptr,
                                  this) >= 0) {
        action_match_ = Slot(slot);
    }
    slot = nullptr;
    if (sd_bus_match_signal_async(bus_.get(), &slot, nullptr, kPath, kInterface, "NotificationClosed", &NotificationsCalls::closed,
                                  nullptr, this) >= 0) {
        closed_match_ = Slot(slot);
    }
}

// Defined here because destroying calls_ needs the complete Call.
Notifications::~Notifications() = default;

std::uint64_t Notifications::notify(const Notification& notification) {
    forget_answered();
    sd_bus_message* raw = nullptr;
    int r = sd_bus_message_new_method_call(bus_.get(), &raw, kService, kPath, kInterface, "Notify");
    const Message message(raw);
    if (r >= 0) r = append_notify(raw, identity_, notification);
    // Listed before it is sent, because sd-bus needs its lasting address, and popped again on
    // failure. last_ticket_ moves only on success: after ticket 7, a failed try returns 0 and the
    // next good one returns 8.
    Call& call = calls_.emplace_back();
    call.owner = this;
    call.ticket = last_ticket_ + 1;
    sd_bus_slot* slot = nullptr;
    // The 0 means sd-bus's default time limit; when it runs out, the callback gets an error reply
    // and takes the path of a refusal.
    if (r >= 0) r = sd_bus_call_async(bus_.get(), &slot, raw, &NotificationsCalls::reply, &call, 0);
    if (r < 0) {
        calls_.pop_back();
        failures_.failed(kShowing, std::string("the session bus failed: ") + std::strerror(-r));
        return 0;
    }
    call.slot = Slot(slot);
    return ++last_ticket_;
}

void Notifications::close(std::uint64_t ticket) {
    forget_answered();
    for (Call& call : calls_) {
        if (call.ticket == ticket && !call.answered) {
            call.close_when_known = true;
            return;
        }
    }
    const auto shown = std::find_if(tickets_.begin(), tickets_.end(), [&](const auto& t) { return t.second == ticket; });
    if (shown == tickets_.end()) return;
    const std::uint32_t id = shown->first;
    // Erased before the service answers, so a close asked for here brings no Closed event.
    tickets_.erase(shown);
    call_close(id);
}

std::uint32_t Notifications::id_of(std::uint64_t ticket) const {
    const auto shown = std::find_if(tickets_.begin(), tickets_.end(), [&](const auto& t) { return t.second == ticket; });
    // 0 also covers a ticket whose reply is still out; the notification specification gives no
    // notification the id 0.
    return shown != tickets_.end() ? shown->first : 0;
}

void Notifications::call_close(std::uint32_t id) {
    Call& call = calls_.emplace_back();
    call.owner = this;
    sd_bus_slot* slot = nullptr;
    if (sd_bus_call_method_async(bus_.get(), &slot, kService, kPath, kInterface, "CloseNotification", &NotificationsCalls::reply, &call,
                                 "u", id) < 0) {
        // Only the call is lost here: nothing is logged, and close() has already dropped the
        // ticket.
        calls_.pop_back();
        return;
    }
    call.slot = Slot(slot);
}

std::vector<NotificationEvent> Notifications::take_events() {
    forget_answered();
    return std::exchange(events_, {});
}

// Counts close calls too, and skips answered ones still waiting to be removed.
std::size_t Notifications::pending() const {
    return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return !c.answered; }));
}

void Notifications::forget_shown() {
    // The events come in the order of the service's ids, since the map is sorted by them.
    for (const auto& [id, ticket] : tickets_) events_.push_back({ticket, NotificationEvent::Kind::Closed, ""});
    tickets_.clear();
}

// Must not run inside a reply callback, where it would destroy the Call in use. That is why
// call_close(), which answered() uses, does not call it.
void Notifications::forget_answered() {
    calls_.remove_if([](const Call& c) { return c.answered; });
}

}  // namespace desktop
