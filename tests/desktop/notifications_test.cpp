// Notifications against a private session bus with the tests' fake notification service: what is
// sent (the program's identity, actions, urgency), the answers that come back by ticket, and what
// is said when no service takes them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <vector>
#include <string>

#include "desktop/notifications.h"
#include "private_bus.h"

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

constexpr const char* kService = "org.freedesktop.Notifications";

class NotificationsTest : public testing_support::OnPrivateBus {
protected:
    json calls() { return json::parse(asker_.ask(kService, "Calls")); }
    // Pumps until the fake has recorded `n` calls.
    json calls_when(std::size_t n) { return testing_support::answer_when(bus(), asker_, kService, "Calls", n); }
};

Notification alarm() {
    return {"Alarm 07:30", "Wake up", {{"snooze", "Snooze"}, {"stop", "Stop"}}, Urgency::Critical};
}

TEST_F(NotificationsTest, SendsTheProgramsIdentityActionsAndUrgencyWithoutWaiting) {
    FakeService fake("notifications");
    ASSERT_TRUE(fake.ready());
    Notifications notifications(bus(), failures_);

    const auto begin = Clock::now();
    const std::uint64_t ticket = notifications.notify(alarm());
    EXPECT_LT(Clock::now() - begin, 50ms) << "notify must not wait for the service";
    EXPECT_NE(ticket, 0u);
    EXPECT_EQ(notifications.pending(), 1u);
    notifications.notify({"Timer finished: Tea", "", {{"restart", "Restart"}}, Urgency::Normal});

    const json seen = calls_when(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]["app_name"], "Vesperly");
    EXPECT_EQ(seen[0]["app_icon"], "vesperly");
    EXPECT_EQ(seen[0]["summary"], "Alarm 07:30");
    EXPECT_EQ(seen[0]["body"], "Wake up");
    EXPECT_EQ(seen[0]["actions"], json({"snooze", "Snooze", "stop", "Stop"}));
    EXPECT_EQ(seen[0]["hints"]["urgency"], 2);
    EXPECT_EQ(seen[0]["hints"]["desktop-entry"], "vesperly");
    EXPECT_EQ(seen[0]["hints"]["suppress-sound"], true) << "the program plays its own sound";
    EXPECT_EQ(seen[0]["expire_timeout"], -1);
    EXPECT_EQ(seen[1]["actions"], json({"restart", "Restart"}));
    EXPECT_EQ(seen[1]["hints"]["urgency"], 1);
    EXPECT_TRUE(pump_until(bus(), [&] { return notifications.pending() == 0; }));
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
    ASSERT_TRUE(pump_until(bus(), [&] { return notifications.pending() == 0; }));
    const std::uint32_t second_id = seen[1]["id"];

    // Another program's notification, then the user presses "Stop" on the second one.
    asker_.ask(kService, "InvokeOther", "us", 7u, "stop");
    asker_.ask(kService, "Invoke", "us", second_id, "stop");
    std::vector<NotificationEvent> events;
    ASSERT_TRUE(pump_until(bus(), [&] {
        for (NotificationEvent& e : notifications.take_events()) events.push_back(std::move(e));
        return events.size() >= 2;
    }));
    const std::vector<NotificationEvent> expected{{second, NotificationEvent::Kind::Action, "stop"},
                                                  {second, NotificationEvent::Kind::Closed, ""}};
    EXPECT_EQ(events, expected);
    EXPECT_NE(first, second);
}

TEST_F(NotificationsTest, CloseTakesTheNotificationAwayEvenBeforeItsIdIsKnown) {
    FakeService fake("notifications");
    ASSERT_TRUE(fake.ready());
    Notifications notifications(bus(), failures_);
    const std::uint64_t early = notifications.notify(alarm());
    notifications.close(early);  // the service has not answered yet
    const std::uint64_t later = notifications.notify(alarm());
    ASSERT_TRUE(pump_until(bus(), [&] { return notifications.pending() == 0 && calls().size() == 2; }));
    notifications.close(later);

    json closed;
    ASSERT_TRUE(pump_until(bus(), [&] {
        closed = json::parse(asker_.ask(kService, "Closed"));
        return closed.size() == 2;
    }));
    const json seen = calls();
    EXPECT_EQ(closed, json({seen[0]["id"], seen[1]["id"]}));
    // Closed by the program itself: no event for what the program already knows.
    pump_until(bus(), [] { return false; }, 200ms);
    EXPECT_TRUE(notifications.take_events().empty());
}

TEST_F(NotificationsTest, WithoutAServiceOneLineIsSaidOnce) {
    Notifications notifications(bus(), failures_);
    notifications.notify(alarm());
    notifications.notify(alarm());
    ASSERT_TRUE(pump_until(bus(), [&] { return notifications.pending() == 0; }));
    ASSERT_EQ(said_.size(), 1u);
    EXPECT_EQ(said_[0].rfind("vesperly: a desktop notification was not shown: org.freedesktop.DBus.Error.ServiceUnknown", 0),
              0u)
        << said_[0];
}

}  // namespace
