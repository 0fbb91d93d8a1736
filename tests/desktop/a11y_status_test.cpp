// Whether a screen reader wants the tree, from org.a11y.Status of Debian's at-spi-bus-launcher on a
// private session bus: off until the launcher says so, following its changes, believing no one
// else, and off again when the launcher goes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "desktop/a11y_status.h"
#include "private_bus.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using testing_support::pump_until;

// at-spi-bus-launcher on the test's session bus, with its settings in memory (the private bus has
// no dconf) and no X display to publish on.
class Launcher {
public:
    Launcher() {
        std::vector<std::string> env{"GSETTINGS_BACKEND=memory"};
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("GSETTINGS_BACKEND=", 0) != 0) env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char program[] = "/usr/libexec/at-spi-bus-launcher";
        char flag[] = "--launch-immediately";
        char* argv[] = {program, flag, nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, program, &actions, nullptr, argv, envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Launcher() { stop(); }
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
};

// The test's own connection: sets the launcher's properties, and says things it has no business
// saying.
class Tester {
public:
    Tester() { sd_bus_open_user(&bus_); }
    ~Tester() { sd_bus_flush_close_unref(bus_); }
    Tester(const Tester&) = delete;
    Tester& operator=(const Tester&) = delete;

    bool launcher_answers() {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        const int r = sd_bus_call_method(bus_, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", &error,
                                         &reply, "");
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        return r >= 0;
    }
    bool set(const char* property, bool value) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        const int r = sd_bus_set_property(bus_, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Status", property, &error,
                                          "b", value ? 1 : 0);
        sd_bus_error_free(&error);
        return r >= 0;
    }
    // A PropertiesChanged on the launcher's path, from the test's own name.
    void pretend_enabled() {
        sd_bus_message* m = nullptr;
        sd_bus_message_new_signal(bus_, &m, "/org/a11y/bus", "org.freedesktop.DBus.Properties", "PropertiesChanged");
        sd_bus_message_append(m, "sa{sv}as", "org.a11y.Status", 1, "IsEnabled", "b", 1, 0);
        sd_bus_send(bus_, m, nullptr);
        sd_bus_message_unref(m);
        sd_bus_flush(bus_);
    }

private:
    sd_bus* bus_ = nullptr;
};

class A11yStatusTest : public testing_support::OnPrivateBus {
protected:
    // Pumps the program's side for a while, for what should not happen to have its chance.
    void pump_for(std::chrono::milliseconds time) {
        pump_until(bus(), [] { return false; }, time);
    }
    bool launcher_up(Tester& tester) {
        for (int i = 0; i < 100 && !tester.launcher_answers(); ++i) std::this_thread::sleep_for(50ms);
        return tester.launcher_answers();
    }
};

TEST_F(A11yStatusTest, FollowsTheLauncherAndBelievesNoOneElse) {
    Launcher launcher;
    Tester tester;
    ASSERT_TRUE(launcher_up(tester));
    desktop::A11yStatus status(bus());
    pump_for(300ms);
    EXPECT_FALSE(status.enabled()) << "no reader runs";

    tester.pretend_enabled();
    pump_for(300ms);
    EXPECT_FALSE(status.enabled()) << "only the launcher says whether a reader runs";

    ASSERT_TRUE(tester.set("ScreenReaderEnabled", true));
    EXPECT_TRUE(pump_until(bus(), [&] { return status.enabled(); }));
    ASSERT_TRUE(tester.set("IsEnabled", true));
    ASSERT_TRUE(tester.set("ScreenReaderEnabled", false));
    pump_for(200ms);
    EXPECT_TRUE(status.enabled()) << "either property turns it on";
    ASSERT_TRUE(tester.set("IsEnabled", false));
    EXPECT_TRUE(pump_until(bus(), [&] { return !status.enabled(); }));

    ASSERT_TRUE(tester.set("IsEnabled", true));
    EXPECT_TRUE(pump_until(bus(), [&] { return status.enabled(); }));
    launcher.stop();
    EXPECT_TRUE(pump_until(bus(), [&] { return !status.enabled(); })) << "gone with the launcher";
}

TEST_F(A11yStatusTest, ReadsWhatTheLauncherSaysAlreadyAndOneThatComesLater) {
    desktop::A11yStatus status(bus());
    pump_for(200ms);
    EXPECT_FALSE(status.enabled()) << "no launcher";

    Launcher launcher;
    Tester tester;
    ASSERT_TRUE(launcher_up(tester));
    ASSERT_TRUE(tester.set("IsEnabled", true));
    EXPECT_TRUE(pump_until(bus(), [&] { return status.enabled(); }));
    desktop::A11yStatus later(bus());
    EXPECT_TRUE(pump_until(bus(), [&] { return later.enabled(); })) << "asked at the start";
}

}  // namespace
