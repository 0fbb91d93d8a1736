// Notifications against a private session bus with the tests' fake notification service: what is
// sent (the program's identity, actions, urgency), the answers that come back by ticket, and what
// is said when no service takes them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <systemd/sd-bus.h>

#include <memory>
#include <ostream>

#include <chrono>
#include <vector>
#include <string>

#include "desktop/notifications.h"
#include "private_bus.h"

namespace desktop {

// GoogleTest finds this through the argument's namespace, so it has to stay in desktop and not in
// the unnamed namespace below. A failed comparison then prints, for example, {ticket 2, action
// "stop"} or {ticket 2, closed}.
void PrintTo(const NotificationEvent& e, std::ostream* out) {
    *out << "{ticket " << e.ticket << (e.kind == NotificationEvent::Kind::Action ? ", action \"" + e.action + "\"" : ", closed")
         << "}";
}

}  // namespace desktop

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using desktop::Bus;
using desktop::Notification;
using desktop::NotificationEvent;
using desktop::Notifications;
using desktop::Urgency;
using nlohmann::json;
using testing_support::FakeService;
using testing_support::pump_until;

// Doubles as the interface name wherever a test sends a signal or calls Notify directly.
constexpr const char* kService = "org.freedesktop.Notifications";

class NotificationsTest : public testing_support::OnPrivateBus {
protected:
    // A failed ask gives an empty string, which json::parse throws on, so the fake has to be
    // running when this is called.
    json calls() { return json::parse(asker_.ask(kService, "Calls")); }
    // Pumps until the fake has recorded `n` calls.
    json calls_when(std::size_t n) { return OnPrivateBus::calls_when(kService, n); }
};

// The order of the actions matters: they are expected on the bus as one flat list, each key
// followed by its label.
Notification alarm() {
    return {"Alarm 07:30", "Wake up", {{"snooze", "Snooze"}, {"stop", "Stop"}}, Urgency::Critical};
}

TEST_F(NotificationsTest, SendsTheProgramsIdentityActionsAndUrgencyWithoutWaiting) {
    FakeService fake("notifications");
    ASSERT_TRUE(fake.ready());
    Notifications notifications(bus(), failures_);

    const auto begin = Clock::now();
    // Nothing pumps the bus between this call and the check of pending() below, so the answer
    // cannot have been handled yet and exactly one notification is still waiting.
    const std::uint64_t ticket = notifications.notify(alarm());
    EXPECT_LT(Clock::now() - begin, 50ms) << "notify must not wait for the service";
    EXPECT_NE(ticket, 0u);
    EXPECT_EQ(notifications.pending(), 1u);
    notifications.notify({"Timer finished: Tea", "", {{"restart", "Restart"}}, Urgency::Normal});

    // Pumping here lets both calls go out. That the fake has recorded them does not mean its
    // answers were handled, which is why pending() is awaited separately at the end.
    const json seen = calls_when(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]["app_name"], "Vesperly");
    EXPECT_EQ(seen[0]["app_icon"], "app.vesperly.Vesperly");
    EXPECT_EQ(seen[0]["summary"], "Alarm 07:30");
    EXPECT_EQ(seen[0]["body"], "Wake up");
    EXPECT_EQ(seen[0]["actions"], json({"snooze", "Snooze", "stop", "Stop"}));
    // Critical travels as 2, and Normal, in the second notification, as 1.
    EXPECT_EQ(seen[0]["hints"]["urgency"], 2);
    EXPECT_EQ(seen[0]["hints"]["desktop-entry"], "app.vesperly.Vesperly");
    EXPECT_EQ(seen[0]["hints"]["suppress-sound"], true) << "the program plays its own sound";
    // In the notification protocol -1 leaves the time on screen to the service.
    EXPECT_EQ(seen[0]["expire_timeout"], -1);
    EXPECT_EQ(seen[1]["actions"], json({"restart", "Restart"}));
    EXPECT_EQ(seen[1]["hints"]["urgency"], 1);
    EXPECT_TRUE(pump_until(bus(), [&] { return notifications.pending() == 0; }));
    // The failure log must stay silent when the service takes both notifications.
    EXPECT_TRUE(said_.empty());
}

TEST_F(NotificationsTest, AnActionPressedComesBackByTicketAndOthersAreIgnored) {
    FakeService fake("notifications");
    ASSERT_TRUE(fake.ready());
    Notifications notifications(bus(), failures_);
    const std::uint64_t first = notifications.notify(alarm());
    const std::uint64_t second = notifications.notify(alarm());
    const json seen = calls_when(2);
    ASSERT_EQ(seen.size(), 2u);
    // The service's signals name its own ids, which the program learns from the answers. Both
    // answers must be in before a press can be matched to a ticket.
    ASSERT_TRUE(pump_until(bus(), [&] { return notifications.pending() == 0; }));
    // Both calls went out over one connection, which keeps their order, so entry 1 belongs to the
    // second ticket.
    const std::uint32_t second_id = seen[1]["id"];

    // Another program's notification, then the user presses "Stop" on the second one.
    asker_.ask(kService, "InvokeOther", "us", 7u, "stop");
    asker_.ask(kService, "Invoke", "us", second_id, "stop");
    std::vector<NotificationEvent> events;
    // The two events may arrive in different passes, so each pass adds what it took to the list.
    ASSERT_TRUE(pump_until(bus(), [&] {
        for (NotificationEvent& e : notifications.take_events()) events.push_back(std::move(e));
        return events.size() >= 2;
    }));
    // One press gives two events, the action and then the closing, both with the second ticket.
    // The other program's press was made first, so an event wrongly made from it would stand ahead
    // of these and fail the comparison.
    const std::vector<NotificationEvent> expected{{second, NotificationEvent::Kind::Action, "stop"},
                                                  {second, NotificationEvent::Kind::Closed, ""}};
    EXPECT_EQ(events, expected);
    // The two alarms have the same content, yet each has its own ticket.
    EXPECT_NE(first, second);
}

// Events until `n` have come or 5 s have passed.
std::vector<NotificationEvent> events_when(desktop::Bus& bus, Notifications& notifications, std::size_t n) {
    std::vector<NotificationEvent> events;
    // The result is dropped on purpose: after a timeout the caller gets the events that did come,
    // and its comparison shows what is missing.
    pump_until(bus, [&] {
        for (NotificationEvent& e : notifications.take_events()) events.push_back(std::move(e));
        return events.size() >= n;
    });
    return events;
}

TEST_F(NotificationsTest, OnlyTheServiceItselfCanSayThatANotificationWasPressed) {
    FakeService fake("notifications");
    ASSERT_TRUE(fake.ready());
    Notifications notifications(bus(), failures_);
    const std::uint64_t spoofed = notifications.notify(alarm());
    const std::uint64_t pressed = notifications.notify(alarm());
    const json seen = calls_when(2);
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_TRUE(pump_until(bus(), [&] { return notifications.pending() == 0; }));
    const std::uint32_t spoofed_id = seen[0]["id"];
    const std::uint32_t pressed_id = seen[1]["id"];

    // Another client of the bus says "stop" was pressed on the first, to everyone and to us alone.
    const char* us = nullptr;
    // The name belongs to the connection and is not freed here. It is needed because a signal
    // addressed to one connection is delivered whatever match rules that connection has set, so
    // filtering by match rule alone would not keep it out.
    ASSERT_GE(sd_bus_get_unique_name(bus().get(), &us), 0);
    // The cast gives both elements the same type, without which the list's type could not be
    // deduced. The null pass sends to everyone, the second to the program's connection alone.
    for (const char* destination : {static_cast<const char*>(nullptr), us}) {
        ASSERT_TRUE(asker_.signal(destination, "/org/freedesktop/Notifications", kService, "ActionInvoked", "us",
                                  spoofed_id, "stop"));
        // In the notification protocol reason 2 means dismissed by the user, so this imitates a
        // complete press: the action and then the closing.
        ASSERT_TRUE(asker_.signal(destination, "/org/freedesktop/Notifications", kService, "NotificationClosed", "uu",
                                  spoofed_id, 2u));
    }
    // Then the user presses "stop" on the second, which the service tells.
    asker_.ask(kService, "Invoke", "us", pressed_id, "stop");
    // The imitated signals were sent before the real press, so had one been believed, its event
    // would come first with the other ticket.
    const std::vector<NotificationEvent> expected{{pressed, NotificationEvent::Kind::Action, "stop"},
                                                  {pressed, NotificationEvent::Kind::Closed, ""}};
    EXPECT_EQ(events_when(bus(), notifications, 2), expected);
    // A condition that is never met turns this into a plain 100 ms of pumping, which gives a late
    // event time to show up before the list is checked to be empty.
    pump_until(bus(), [] { return false; }, 100ms);
    EXPECT_TRUE(notifications.take_events().empty());
    EXPECT_NE(spoofed, pressed);
}

TEST_F(NotificationsTest, AServiceThatRestartsTakesItsNotificationsWithIt) {
    // Held by pointer so that the service can be ended and another started within the test.
    auto fake = std::make_unique<FakeService>("notifications");
    ASSERT_TRUE(fake->ready());
    Notifications notifications(bus(), failures_);
    const std::uint64_t ticket = notifications.notify(alarm());
    ASSERT_EQ(calls_when(1).size(), 1u);
    ASSERT_TRUE(pump_until(bus(), [&] { return notifications.pending() == 0; }));

    // The service ends: its notification is gone with it.
    fake.reset();
    // The program is not told of the closing by a signal here. The service's name losing its owner
    // has to be enough to close the ticket, with no action text.
    EXPECT_EQ(events_when(bus(), notifications, 1),
              (std::vector<NotificationEvent>{{ticket, NotificationEvent::Kind::Closed, ""}}));

    // A new service counts its ids from the start again: the first, another program's, has the id
    // the alarm's had, and pressing it is nothing of ours.
    fake = std::make_unique<FakeService>("notifications");
    ASSERT_TRUE(fake->ready());
    std::uint32_t reused = 0;
    {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        // Calls Notify from the test's own connection, as another program would. The arguments
        // follow the signature: name, id to replace (0 for none), icon, summary, body, then the
        // element counts of the empty action and hint lists (0, 0), and the timeout.
        ASSERT_GE(sd_bus_call_method(asker_.get(), kService, "/org/freedesktop/Notifications", kService, "Notify", &error,
                                     &reply, "susssasa{sv}i", "Other", 0u, "", "Other's", "", 0, 0, -1),
                  0);
        ASSERT_GE(sd_bus_message_read(reply, "u", &reused), 0);
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
    }
    // Sent before the program notifies again, so the old ticket is the one it could be mistaken
    // for.
    asker_.ask(kService, "InvokeOther", "us", reused, "stop");
    const std::uint64_t later = notifications.notify(alarm());
    // The new fake has recorded two calls, the other program's first, so entry 1 is the program's.
    const json seen = calls_when(2);
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_TRUE(pump_until(bus(), [&] { return notifications.pending() == 0; }));
    asker_.ask(kService, "Invoke", "us", static_cast<std::uint32_t>(seen[1]["id"]), "snooze");
    // Only the notification shown by the new service comes back.
    const std::vector<NotificationEvent> events = events_when(bus(), notifications, 1);
    // Stops here when nothing came, since the next line reads the first element.
    ASSERT_FALSE(events.empty());
    // An event made from the other program's press would have come earlier and taken this place,
    // with "stop" and the old ticket.
    EXPECT_EQ(events[0], (NotificationEvent{later, NotificationEvent::Kind::Action, "snooze"}));
}

TEST_F(NotificationsTest, CloseTakesTheNotificationAwayEvenBeforeItsIdIsKnown) {
    FakeService fake("notifications");
    ASSERT_TRUE(fake.ready());
    Notifications notifications(bus(), failures_);
    // The ticket is usable at once, while the service's id is still to come. The close that
    // follows therefore has to be kept until the answer brings the id.
    const std::uint64_t early = notifications.notify(alarm());
    notifications.close(early);  // the service has not answered yet
    const std::uint64_t later = notifications.notify(alarm());
    // With nothing pending, the id of the later one is known, so its close takes the ordinary
    // path. The fake is asked for its calls only once that holds.
    ASSERT_TRUE(pump_until(bus(), [&] { return notifications.pending() == 0 && calls().size() == 2; }));
    notifications.close(later);

    json closed;
    ASSERT_TRUE(pump_until(bus(), [&] {
        closed = json::parse(asker_.ask(kService, "Closed"));
        return closed.size() == 2;
    }));
    const json seen = calls();
    // Both ids, in the order of the closes: the early one is closed as soon as its answer arrives,
    // before the later close is even asked for.
    EXPECT_EQ(closed, json({seen[0]["id"], seen[1]["id"]}));
    // Closed by the program itself: no event for what the program already knows.
    pump_until(bus(), [] { return false; }, 200ms);
    EXPECT_TRUE(notifications.take_events().empty());
}

// No fake is started, and the private bus is configured with no services to launch, so each call
// is answered with an error.
TEST_F(NotificationsTest, WithoutAServiceOneLineIsSaidOnce) {
    Notifications notifications(bus(), failures_);
    notifications.notify(alarm());
    notifications.notify(alarm());
    ASSERT_TRUE(pump_until(bus(), [&] { return notifications.pending() == 0; }));
    // Two notifications failed, yet one line was logged.
    ASSERT_EQ(said_.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the line and leaves the rest of its wording free.
    EXPECT_EQ(said_[0].rfind("vesperly: a desktop notification was not shown: org.freedesktop.DBus.Error.ServiceUnknown", 0),
              0u)
        << said_[0];
}

}  // namespace
