#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/bus.h"
#include "diagnostics/failure_log.h"

namespace testing_support {

// A dbus-daemon on a socket in a temporary directory, for the life of the test, announced as the
// session bus (DBUS_SESSION_BUS_ADDRESS, by its socket's path alone, as a desktop session does)
// meanwhile. It can die and a new one start on the same socket.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    const std::string& address() const { return address_; }
    // The daemon dies at once (SIGKILL), leaving its socket behind as a crash does.
    void kill();
    // A new daemon on the same socket; false when it did not start.
    bool start();

private:
    std::filesystem::path dir_;
    pid_t pid_ = 0;
    std::string address_;
    std::optional<std::string> saved_variable_;
};

// Points the session bus variable somewhere for the test and puts it back afterwards.
class SessionBusVariable {
public:
    explicit SessionBusVariable(const std::string& address);
    ~SessionBusVariable();
    SessionBusVariable(const SessionBusVariable&) = delete;
    SessionBusVariable& operator=(const SessionBusVariable&) = delete;

private:
    std::optional<std::string> saved_;
};

// One of the fake desktop services of tests/desktop/fake_desktop.py ("notifications", "watcher"),
// started on the session bus and running until the object goes.
class FakeService {
public:
    explicit FakeService(const std::string& kind);
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    bool ready() const { return ready_; }

private:
    pid_t pid_ = 0;
    bool ready_ = false;
};

// A connection of the test's own, to ask the fakes what they saw (their control methods answer
// by themselves, so a blocking call is fine while the program's side is not pumped).
class Asker {
public:
    Asker();
    // Calls the control method on the fake that owns `service`; the JSON text it answers.
    std::string ask(const char* service, const char* method);
    std::string ask(const char* service, const char* method, const char* types, ...);
    // Sends a signal of the test's own, as any client of the bus may: to everyone, or to one
    // connection (`destination` its unique name). True when it was sent.
    bool signal(const char* destination, const char* path, const char* interface, const char* member, const char* types,
                ...);
    sd_bus* get() const { return bus_.get(); }

private:
    struct Unref {
        void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
    };
    std::unique_ptr<sd_bus, Unref> bus_;
};

// Processes `bus` until `done` or 5 s have passed.
bool pump_until(desktop::Bus& bus, const std::function<bool()>& done,
                std::chrono::milliseconds within = std::chrono::seconds(5));

// A test with a private session bus, the program's connection to it, the lines its failure log
// said, and the test's own connection to ask the fakes.
class OnPrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start";
        opened_ = desktop::Bus::open_session(std::chrono::seconds(1));
        ASSERT_TRUE(opened_.bus.has_value());
    }
    desktop::Bus& bus() { return *opened_.bus; }
    // What the fake that owns `service` recorded of the calls it took (its "Calls", or the
    // control method given, as JSON), once it has `n` of them or 5 s have passed.
    nlohmann::json calls_when(const char* service, std::size_t n, const char* method = "Calls") {
        nlohmann::json seen;
        pump_until(bus(), [&] {
            seen = nlohmann::json::parse(asker_.ask(service, method));
            return seen.size() >= n;
        });
        return seen;
    }

    PrivateBus bus_;
    desktop::Bus::Opened opened_;
    std::vector<std::string> said_;
    diagnostics::FailureLog failures_{[this](const std::string& line) { said_.push_back(line); }};
    Asker asker_;
};

}  // namespace testing_support
