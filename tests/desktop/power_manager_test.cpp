// Plasma's power manager against the tests' fake one on a private session bus: the wake-up it is
// asked for carries the program's name, its callback object and the instant; a new instant moves
// it; its call back after a wake-up counts only from the power manager.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

#include "desktop/power_manager_wakeup.h"
#include "private_bus.h"

namespace {

using desktop::PowerManagerWakeup;
using nlohmann::json;
using testing_support::FakeService;
using testing_support::pump_until;
using wake::Way;

constexpr const char* kService = "org.kde.Solid.PowerManagement";
constexpr std::int64_t kAt = 1'893'456'000;

class PowerManagerTest : public testing_support::OnPrivateBus {
protected:
    json calls() { return json::parse(asker_.ask(kService, "WakeupCalls")); }
    json calls_when(std::size_t n) { return OnPrivateBus::calls_when(kService, n, "WakeupCalls"); }
    std::string unique_name() {
        const char* name = nullptr;
        sd_bus_get_unique_name(bus().get(), &name);
        return name != nullptr ? name : "";
    }
    json schedule(std::int64_t at, std::int64_t cookie) {
        return {{"method", "scheduleWakeup"}, {"service", unique_name()}, {"path", PowerManagerWakeup::kCallbackPath},
                {"timestamp", at}, {"cookie", cookie}};
    }
    static json clear(std::int64_t cookie) { return {{"method", "clearWakeup"}, {"cookie", cookie}}; }
};

TEST_F(PowerManagerTest, SchedulesTheInstantAndMovesItWhenItChanges) {
    FakeService fake("powermanager");
    ASSERT_TRUE(fake.ready());
    auto way = std::make_unique<PowerManagerWakeup>(bus());
    EXPECT_TRUE(pump_until(bus(), [&] { return way->standing() == Way::Standing::Works; }));

    // Instants asked for before the first answer came wait for it; then the last one moves the
    // wake-up.
    way->wake_at(kAt);
    way->wake_at(kAt + 60);
    way->wake_at(kAt + 120);
    EXPECT_EQ(calls_when(3), json::array({schedule(kAt, 7), clear(7), schedule(kAt + 120, 8)}));
    way->wake_at(std::nullopt);
    EXPECT_EQ(calls_when(4).back(), clear(8));
    way->wake_at(kAt + 180);
    EXPECT_EQ(calls_when(5).back(), schedule(kAt + 180, 9));
    // Going, it takes its wake-up back.
    way.reset();
    EXPECT_EQ(calls_when(6).back(), clear(9));
    EXPECT_EQ(calls().size(), 6u);
}

TEST_F(PowerManagerTest, ItsCallBackAfterAWakeUpCountsOnlyFromThePowerManager) {
    FakeService fake("powermanager");
    ASSERT_TRUE(fake.ready());
    PowerManagerWakeup way(bus());
    way.wake_at(kAt);
    ASSERT_EQ(calls_when(1).size(), 1u);

    // Another program on the bus calls the object.
    sd_bus* other = nullptr;
    ASSERT_GE(sd_bus_open_user(&other), 0);
    sd_bus_call_method_async(other, nullptr, unique_name().c_str(), PowerManagerWakeup::kCallbackPath,
                             "org.kde.PowerManagement", "wakeupCallback", nullptr, nullptr, "i", 7);
    sd_bus_flush(other);
    pump_until(bus(), [] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(way.take());
    sd_bus_flush_close_unref(other);

    asker_.ask(kService, "WakeUp", "u", 7u);
    EXPECT_TRUE(pump_until(bus(), [&] { return way.take(); }));
}

TEST_F(PowerManagerTest, WithoutAPowerManagerItDoesNotWork) {
    PowerManagerWakeup way(bus());
    way.wake_at(kAt);
    EXPECT_TRUE(pump_until(bus(), [&] { return way.standing() == Way::Standing::Refused; }));
}

}  // namespace
