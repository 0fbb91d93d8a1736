// org.freedesktop.Application under the program's id, on a private session bus: a launcher's
// Activate and Open show the window, ActivateAction runs the desktop entry's actions, anything
// else is refused; a second program finds the name taken and goes without it.
#include <gtest/gtest.h>

#include <systemd/sd-bus.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/app_id.h"
#include "desktop/application_service.h"
#include "private_bus.h"

namespace {

using desktop::ApplicationService;
using desktop::LaunchRequest;
using testing_support::pump_until;

// A launcher: a connection of its own that calls the program and waits for the reply while the
// program's bus is pumped.
class Launcher {
public:
    Launcher() { sd_bus_open_user(&bus_); }
    ~Launcher() { sd_bus_flush_close_unref(bus_); }
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // The error name of the reply, empty for a plain return; "no reply" when none came.
    std::string call(desktop::Bus& program, const char* method, const char* action = nullptr) {
        sd_bus_message* m = nullptr;
        sd_bus_message_new_method_call(bus_, &m, desktop::kAppId, desktop::kAppObjectPath, "org.freedesktop.Application",
                                       method);
        if (std::string(method) == "Open") sd_bus_message_append(m, "as", 1, "file:///tmp/x");
        if (action != nullptr) sd_bus_message_append(m, "sav", action, 0);
        sd_bus_message_append(m, "a{sv}", 1, "desktop-startup-id", "s", "test");
        std::optional<std::string> outcome;
        sd_bus_slot* slot = nullptr;
        sd_bus_call_async(
            bus_, &slot, m,
            [](sd_bus_message* reply, void* data, sd_bus_error*) {
                const sd_bus_error* e = sd_bus_message_get_error(reply);
                *static_cast<std::optional<std::string>*>(data) = e != nullptr && e->name != nullptr ? e->name : "";
                return 0;
            },
            &outcome, 0);
        sd_bus_message_unref(m);
        pump_until(program, [&] {
            while (sd_bus_process(bus_, nullptr) > 0) {
            }
            return outcome.has_value();
        });
        sd_bus_slot_unref(slot);
        return outcome.value_or("no reply");
    }

private:
    sd_bus* bus_ = nullptr;
};

class ApplicationServiceTest : public testing_support::OnPrivateBus {};

TEST_F(ApplicationServiceTest, LaunchersShowTheWindowAndRunTheDesktopActions) {
    ApplicationService service(bus(), failures_);
    ASSERT_TRUE(pump_until(bus(), [&] { return service.owns_name(); }));
    Launcher launcher;
    EXPECT_EQ(launcher.call(bus(), "Activate"), "");
    EXPECT_EQ(launcher.call(bus(), "Open"), "");
    EXPECT_EQ(launcher.call(bus(), "ActivateAction", "new-timer"), "");
    EXPECT_EQ(launcher.call(bus(), "ActivateAction", "start-focus"), "");
    EXPECT_EQ(launcher.call(bus(), "ActivateAction", "quit"), SD_BUS_ERROR_INVALID_ARGS);
    EXPECT_EQ(launcher.call(bus(), "ActivateAction", ""), SD_BUS_ERROR_INVALID_ARGS);
    EXPECT_EQ(service.take_requests(), (std::vector<LaunchRequest>{LaunchRequest::Activate, LaunchRequest::Activate,
                                                                   LaunchRequest::NewTimer, LaunchRequest::StartFocus}));
    EXPECT_TRUE(service.take_requests().empty());
    EXPECT_TRUE(said_.empty());
}

TEST_F(ApplicationServiceTest, ASecondProgramLeavesTheNameToTheFirst) {
    ApplicationService first(bus(), failures_);
    ASSERT_TRUE(pump_until(bus(), [&] { return first.owns_name(); }));
    desktop::Bus::Opened other = desktop::Bus::open_session(std::chrono::seconds(1));
    ASSERT_TRUE(other.bus.has_value());
    std::optional<ApplicationService> second(std::in_place, *other.bus, failures_);
    // The bus answers the second program's request; it stays without the name.
    pump_until(*other.bus, [] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(second->owns_name());
    Launcher launcher;
    EXPECT_EQ(launcher.call(bus(), "Activate"), "");
    EXPECT_EQ(first.take_requests(), std::vector<LaunchRequest>{LaunchRequest::Activate});
    EXPECT_TRUE(second->take_requests().empty());
    EXPECT_TRUE(said_.empty()) << "a name another Vesperly holds is no failure";
}

}  // namespace
