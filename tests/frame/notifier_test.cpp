// Desktop notifications against a private session bus: a dbus-daemon of the test's own, and a
// notification service played by the test on it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/notifier.h"
#include "diagnostics/failure_log.h"

// POSIX leaves it to the program to declare this; it hands the daemon the test's own environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A dbus-daemon on a socket in a temporary directory, for the life of the test.
class PrivateBus {
public:
    // Makes a directory, writes a configuration, starts the daemon and waits for the address it
    // prints. Any step that fails returns early with an empty address, which the tests check
    // before going on.
    PrivateBus() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesperly-bus-XXXXXX").string();
        // mkdtemp writes the real name over the X characters in place. The directory is stored
        // after success, so the destructor has nothing to delete if this fails.
        if (mkdtemp(pattern.data()) == nullptr) return;
        dir_ = pattern;
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the daemon reads it. The open policy lets the test own the notification service's
        // name.
        std::ofstream(dir_ / "bus.conf") << "<busconfig><type>session</type><listen>unix:path=" << (dir_ / "socket").string()
                                         << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                            "<allow user=\"*\"/><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                                            "<allow own=\"*\"/></policy></busconfig>\n";
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The daemon prints its address to standard output, which is turned into the pipe's write
        // end here.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const std::string config = "--config-file=" + (dir_ / "bus.conf").string();
        // With --nofork the spawned process stays the daemon itself, so the stored pid is the one
        // to stop and wait for.
        char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(config.c_str()),
                        const_cast<char*>("--nofork"), const_cast<char*>("--print-address=1"), nullptr};
        const int spawned = posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent's copy of the write end has to go. Otherwise a daemon that died without
        // printing would leave the read below waiting for ever instead of meeting the end of the
        // pipe.
        close(out[1]);
        if (spawned != 0) {
            // The pid is unspecified after a failed spawn; zero keeps the destructor from
            // signalling some other process.
            pid_ = 0;
            close(out[0]);
            return;
        }
        // Reading up to the newline also waits for the daemon to start. If it exits first, the
        // line stays empty.
        std::string line;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        address_ = line;
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Waiting reaps the child and makes sure it has ended before its socket directory is
            // removed.
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        // The error code overload keeps a failed removal from throwing out of a destructor.
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return address_; }

private:
    std::filesystem::path dir_;
    pid_t pid_ = 0;
    std::string address_;
};

// Points the session bus variable somewhere for the test and puts it back afterwards.
class SessionBusVariable {
public:
    explicit SessionBusVariable(const std::string& address) {
        // Copied into a string at once, because the setenv that follows may invalidate the pointer
        // from getenv.
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_ = old;
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    ~SessionBusVariable() {
        if (saved_) {
            setenv("DBUS_SESSION_BUS_ADDRESS", saved_->c_str(), 1);
        } else {
            // A variable that was not set before is removed again; an empty value would not be the
            // same as none.
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
    }
    SessionBusVariable(const SessionBusVariable&) = delete;
    SessionBusVariable& operator=(const SessionBusVariable&) = delete;

private:
    std::optional<std::string> saved_;
};

struct BusUnref {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};

// What the notification service was asked to show.
struct Shown {
    int calls = 0;
    std::string app_name, summary, body;
    bool quiet = false;
    int expire = 0;
};

// Reads one Notify call; answers it with id 7.
int on_message(sd_bus_message* m, void* data, sd_bus_error*) {
    // Zero passes the message on, so the bus's own traffic on this connection is handled as usual.
    if (!sd_bus_message_is_method_call(m, "org.freedesktop.Notifications", "Notify")) return 0;
    auto& shown = *static_cast<Shown*>(data);
    const char* app = nullptr;
    std::uint32_t replaces = 0;
    const char* icon = nullptr;
    const char* summary = nullptr;
    const char* body = nullptr;
    // Reads the application name, replaced id, icon, summary and body. The pointers lead into the
    // message, so the strings are copied before the handler returns.
    if (sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body) < 0) return -EINVAL;
    // The list of actions is skipped but must still be consumed, since arguments are read strictly
    // in order.
    sd_bus_message_skip(m, "as");
    sd_bus_message_enter_container(m, 'a', "{sv}");
    // Walks the hints, a dictionary from name to variant; entering gives zero when no entry is
    // left.
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* key = nullptr;
        sd_bus_message_read(m, "s", &key);
        if (std::string(key) == "suppress-sound") {
            // sd-bus stores a D-Bus boolean in an int, so a C++ bool would be too small a target.
            int quiet = 0;
            sd_bus_message_read(m, "v", "b", &quiet);
            shown.quiet = quiet != 0;
        } else {
            // An unknown hint's value has to be consumed as well, because a container cannot be
            // left with something unread in it.
            sd_bus_message_skip(m, "v");
        }
        sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
    sd_bus_message_read(m, "i", &shown.expire);
    shown.app_name = app;
    shown.summary = summary;
    shown.body = body;
    ++shown.calls;
    sd_bus_reply_method_return(m, "u", 7u);
    // A positive result marks the call as handled, so sd-bus does not look for another handler.
    return 1;
}

// Pumps the notifier (and the service, if any) until `done` or 5 s have passed.
bool pump_until(app::Notifier& notifier, sd_bus* service, const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        notifier.pump();
        if (service != nullptr) {
            // Each call handles one step of work, so it repeats until nothing is left to do now.
            while (sd_bus_process(service, nullptr) > 0) {
            }
        }
        if (done()) return true;
        // Two milliseconds give the daemon time to pass messages on without this loop taking a
        // whole processor core.
        usleep(2000);
    }
    return false;
}

TEST(Notifier, ReachesTheNotificationServiceWithoutWaiting) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    const SessionBusVariable variable(bus.address());

    sd_bus* raw = nullptr;
    // Opens the bus named by the environment variable, which is why the variable is set first.
    ASSERT_GE(sd_bus_open_user(&raw), 0);
    const std::unique_ptr<sd_bus, BusUnref> service(raw);
    Shown shown;
    ASSERT_GE(sd_bus_add_filter(service.get(), nullptr, on_message, &shown), 0);
    // The name must be owned before the notification is sent, or the daemon would have nobody to
    // deliver it to.
    ASSERT_GE(sd_bus_request_name(service.get(), "org.freedesktop.Notifications", 0), 0);

    std::vector<std::string> lines;
    diagnostics::FailureLog failures([&](const std::string& line) { lines.push_back(line); });
    app::Notifier notifier(failures);
    const auto begin = Clock::now();
    notifier.notify("Alarm 07:30", "Wake up");
    EXPECT_LT(Clock::now() - begin, std::chrono::milliseconds(100)) << "notify must not wait for the bus";
    // The call counts as pending until its answer has been pumped, even though notify has
    // returned.
    EXPECT_EQ(notifier.pending(), 1u);
    // Both ends are awaited: the service must have seen the call and the notifier must have taken
    // in the reply.
    ASSERT_TRUE(pump_until(notifier, service.get(), [&] { return shown.calls == 1 && notifier.pending() == 0; }));
    EXPECT_EQ(shown.app_name, "Vesperly");
    EXPECT_EQ(shown.summary, "Alarm 07:30");
    EXPECT_EQ(shown.body, "Wake up");
    EXPECT_TRUE(shown.quiet) << "the program plays its own sound";
    // Minus one leaves the time on screen to the notification service.
    EXPECT_EQ(shown.expire, -1);

    notifier.notify("Timer finished: Tea", "");
    ASSERT_TRUE(pump_until(notifier, service.get(), [&] { return shown.calls == 2 && notifier.pending() == 0; }));
    EXPECT_EQ(shown.summary, "Timer finished: Tea");
    EXPECT_TRUE(lines.empty());
}

// The bus's refusal is told once, with the D-Bus error's name and message, however many
// notifications it refuses.
TEST(Notifier, WithoutAServiceTheCallJustEndsAndTheRefusalIsToldOnce) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    const SessionBusVariable variable(bus.address());
    std::vector<std::string> lines;
    diagnostics::FailureLog failures([&](const std::string& line) { lines.push_back(line); });
    app::Notifier notifier(failures);
    for (int i = 0; i < 3; ++i) {
        notifier.notify("Alarm 07:30", "");
        // Each refusal is awaited before the next notification goes out, so three separate errors
        // reach the failure log.
        EXPECT_TRUE(pump_until(notifier, nullptr, [&] { return notifier.pending() == 0; }));
    }
    ASSERT_EQ(lines.size(), 1u);
    // rfind from position 0 tests for a prefix. The text after the error name comes from the bus
    // and is left open.
    EXPECT_EQ(lines[0].rfind("vesperly: a desktop notification was not shown: "
                             "org.freedesktop.DBus.Error.ServiceUnknown: ",
                             0),
              0u)
        << lines[0];
}

TEST(Notifier, WithoutABusNothingHappensAndNothingIsTold) {
    const SessionBusVariable variable("unix:path=/nonexistent/vesperly/bus");
    std::vector<std::string> lines;
    diagnostics::FailureLog failures([&](const std::string& line) { lines.push_back(line); });
    app::Notifier notifier(failures);
    const auto begin = Clock::now();
    notifier.notify("Alarm 07:30", "");
    notifier.pump();
    EXPECT_LT(Clock::now() - begin, std::chrono::milliseconds(100));
    // With no connection the notification is dropped and not queued, so nothing would pop up late.
    EXPECT_EQ(notifier.pending(), 0u);
    EXPECT_TRUE(lines.empty()) << "no desktop to show it: not an error";
}

}  // namespace
