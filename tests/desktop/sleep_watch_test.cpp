// logind's PrepareForSleep against the tests' fake logind, on a private bus that stands for the
// system bus: a delay lock held while awake and let go once the program is ready for sleep, taken
// again after it woke; the word heard only from logind.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>

#include "desktop/sleep_watch.h"
#include "private_bus.h"

namespace {

using namespace std::chrono_literals;
using desktop::Bus;
using desktop::SleepWatch;
using nlohmann::json;
using testing_support::FakeService;
using testing_support::pump_until;
using Events = std::vector<SleepWatch::Event>;

constexpr const char* kLogin = "org.freedesktop.login1";

// The private bus is the system bus too.
class SleepWatchTest : public testing_support::OnPrivateBus {
protected:
    // The base class sets up first because the next line reads the address of bus_. The variable
    // has to be in place before open_system() looks for the system bus.
    void SetUp() override {
        OnPrivateBus::SetUp();
        setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_.address().c_str(), 1);
        system_ = Bus::open_system(1s);
        ASSERT_TRUE(system_.bus.has_value());
    }
    // The environment belongs to the whole process, so a later test would otherwise still be
    // pointed at this test's bus.
    void TearDown() override { unsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }

    Bus& system() { return *system_.bus; }
    json locks() { return json::parse(asker_.ask(kLogin, "Locks")); }
    bool locks_become(std::size_t n) {
        return pump_until(system(), [&] { return locks().size() == n; });
    }
    // Events are gathered over several turns, as take_events() may hand them over one at a time.
    // If fewer than n come, the caller gets those that did, and its comparison fails on them.
    Events events_when(SleepWatch& watch, std::size_t n) {
        Events seen;
        pump_until(system(), [&] {
            for (SleepWatch::Event e : watch.take_events()) seen.push_back(e);
            return seen.size() >= n;
        });
        return seen;
    }

    Bus::Opened system_;
};

TEST_F(SleepWatchTest, HoldsADelayLockUntilReadyForSleepAndTakesANewOneOnWaking) {
    FakeService logind("logind");
    ASSERT_TRUE(logind.ready());
    SleepWatch watch(system());
    ASSERT_TRUE(locks_become(1));
    const json lock = locks()[0];
    EXPECT_EQ(lock["what"], "sleep");
    EXPECT_EQ(lock["mode"], "delay");
    EXPECT_EQ(lock["who"], "Vesperly");
    // The fake can list the lock before the watch has dealt with the answer to its request, so
    // holding it is waited for separately.
    EXPECT_TRUE(pump_until(system(), [&] { return watch.holds_lock(); }));

    // The argument is PrepareForSleep's own: 1 before the computer sleeps, 0 once it has woken.
    asker_.ask(kLogin, "Sleep", "b", 1);
    EXPECT_EQ(events_when(watch, 1), Events{SleepWatch::Event::Sleeping});
    EXPECT_EQ(locks().size(), 1u) << "logind waits until the program is ready";
    watch.ready_for_sleep();
    EXPECT_TRUE(locks_become(0));

    asker_.ask(kLogin, "Sleep", "b", 0);
    EXPECT_EQ(events_when(watch, 1), Events{SleepWatch::Event::Woke});
    EXPECT_TRUE(locks_become(1));
}

TEST_F(SleepWatchTest, HearsOnlyLogind) {
    FakeService logind("logind");
    ASSERT_TRUE(logind.ready());
    SleepWatch watch(system());
    ASSERT_TRUE(locks_become(1));
    // A second connection sends the signal with the same path, interface and member as logind's.
    // Only the sender differs, so that alone can make the watch ignore it.
    sd_bus* other = nullptr;
    ASSERT_GE(sd_bus_open_system(&other), 0);
    ASSERT_GE(sd_bus_emit_signal(other, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                                 "b", 1),
              0);
    sd_bus_flush(other);
    // The condition is never true, so the bus is pumped for the full 300 ms, time enough for a
    // wrongly accepted signal to show up as an event.
    pump_until(system(), [] { return false; }, 300ms);
    EXPECT_TRUE(watch.take_events().empty());
    sd_bus_flush_close_unref(other);
}

TEST(SystemBus, IsAbsentWhereThereIsNone) {
    // Nothing listens at this path, so opening fails at once, and the result has to be Absent.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vesperly-test-bus", 1);
    const Bus::Opened opened = Bus::open_system(1s);
    EXPECT_EQ(opened.reach, Bus::Reach::Absent);
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace
