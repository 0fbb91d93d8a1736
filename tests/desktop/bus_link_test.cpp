// The link to the session bus for the whole run: a bus that dies leaves nothing to do but the
// next attempt, and a new bus on the same address is taken, with what lives on it made again.
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <string>

#include "desktop/bus_link.h"
#include "desktop/status_item.h"
#include "private_bus.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using desktop::Bus;
using desktop::BusLink;
using testing_support::PrivateBus;

// What a program's loop does: waits on the link's descriptor and processes it when it is readable.
// Counts the times it was woken.
struct Loop {
    BusLink& link;
    int wakes = 0;

    // Runs for `span`, or until `done`.
    bool run(Clock::duration span, const std::function<bool()>& done = [] { return false; }) {
        const auto end = Clock::now() + span;
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) return false;
            pollfd woken{link.fd(), POLLIN, 0};
            if (::poll(&woken, 1, static_cast<int>(left)) > 0) {
                ++wakes;
                link.process();
            }
        }
        return true;
    }
};

TEST(BusLink, ALostBusCostsOnlyTheAttemptsAndANewOneIsTaken) {
    PrivateBus daemon;
    ASSERT_FALSE(daemon.address().empty()) << "dbus-daemon did not start";
    int connected = 0;
    int lost = 0;
    std::string unique;
    // The program's back-off, quicker: 50 ms, then twice as long each time, up to 400 ms.
    const BusLink::Backoff backoff{50ms, 400ms};
    BusLink link(Bus::open_session(1s),
                 {[&](Bus& bus) {
                      ++connected;
                      const char* name = nullptr;
                      if (sd_bus_get_unique_name(bus.get(), &name) >= 0) unique = name;
                  },
                  [&] { ++lost; }},
                 backoff);
    ASSERT_GE(link.fd(), 0);
    link.process();
    EXPECT_EQ(connected, 1);
    ASSERT_NE(link.bus(), nullptr);
    Loop loop{link};
    loop.run(100ms);
    EXPECT_LE(loop.wakes, 2) << "a quiet bus wakes nobody";

    daemon.kill();
    loop.wakes = 0;
    ASSERT_TRUE(loop.run(1s, [&] { return lost == 1; })) << "the loss was not noticed";
    EXPECT_EQ(link.bus(), nullptr);
    EXPECT_FALSE(link.connected());
    // Attempts 50, 100, 200 and then 400 ms apart: a handful of wakes in a second, not thousands.
    loop.wakes = 0;
    loop.run(1s);
    EXPECT_LE(loop.wakes, 8);
    EXPECT_EQ(connected, 1);

    ASSERT_TRUE(daemon.start());
    const auto restarted = Clock::now();
    ASSERT_TRUE(loop.run(5s, [&] { return connected == 2; })) << "the new bus was not taken";
    EXPECT_LT(Clock::now() - restarted, 1s) << "taken at the next attempt";
    EXPECT_TRUE(link.connected());
    ASSERT_NE(link.bus(), nullptr);
    EXPECT_TRUE(link.bus()->ready());
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(unique.empty());
}

TEST(BusLink, ABusThatNeverAnsweredIsTriedAgainAndAbsentOneIsNot) {
    PrivateBus daemon;
    ASSERT_FALSE(daemon.address().empty());
    int connected = 0;
    // As at a start whose bus took the connection and did not answer in time.
    BusLink silent(Bus::Opened{Bus::Reach::Silent, std::nullopt}, {[&](Bus&) { ++connected; }, [] {}},
                   BusLink::Backoff{50ms, 400ms});
    Loop loop{silent};
    EXPECT_TRUE(loop.run(2s, [&] { return connected == 1; }));

    BusLink absent(Bus::Opened{Bus::Reach::Absent, std::nullopt}, {[&](Bus&) { ++connected; }, [] {}},
                   BusLink::Backoff{50ms, 400ms});
    Loop nothing{absent};
    nothing.run(400ms);
    EXPECT_EQ(nothing.wakes, 0);
    EXPECT_EQ(connected, 1);
}

}  // namespace
