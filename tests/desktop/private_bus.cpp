/*
 * Gives the desktop tests a session bus of their own, fake services on it and a second connection
 * to question them. Child processes are started through one helper that waits for their first line
 * of output, which serves as the sign that they are ready. The bus address travels through the
 * process environment, so the daemon must be up and the variable set before a fake is started or a
 * connection opened. Destructors end the children and put the variable back. The program's own
 * connection moves only while pump_until runs, whereas questions to the fakes block on the
 * separate connection.
 */
#include "private_bus.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

// Handed to each child, so what setenv has changed by then, such as the bus address, reaches the
// daemon and the fakes.
extern char** environ;

namespace testing_support {

namespace {

// Starts argv[0] with its standard output on a pipe and standard error discarded; reads the first
// line it prints. The pid is 0 when it could not be started.
std::string spawn_and_read_line(const std::vector<std::string>& args, pid_t& pid) {
    pid = 0;
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // These pointers lead into the strings of args, which outlive the call, and the list must end
    // with a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go before reading starts. While it was open, a
    // child that died without printing would never give end of file, and the read would hang.
    close(out[1]);
    if (spawned != 0) {
        // After a failed spawn the pid's value is unspecified, so it is set back to the 0 that the
        // callers take for no process.
        pid = 0;
        close(out[0]);
        return {};
    }
    // Reading blocks until a newline or end of file. An empty line therefore means the child
    // printed nothing before it went, or printed an empty line.
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    return line;
}

void end(pid_t pid) {
    // A pid of 0 would signal the test's whole process group, so it must not reach kill.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // Waiting reaps the child and makes sure it is gone on return, which tests rely on when they
    // start a successor.
    waitpid(pid, nullptr, 0);
}

}  // namespace

PrivateBus::PrivateBus() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vesperly-bus-XXXXXX").string();
    // mkdtemp writes the chosen name into pattern. On failure the address stays empty, which SetUp
    // reports.
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    // The temporary stream is closed at the end of this statement, so the configuration is on disk
    // before the daemon reads it. The policy lets any client own any name, which the fakes need.
    std::ofstream(dir_ / "bus.conf") << "<busconfig><type>session</type><listen>unix:path=" << (dir_ / "socket").string()
                                     << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                        "<allow user=\"*\"/><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                                        "<allow own=\"*\"/></policy></busconfig>\n";
    // Has to be read before the variable is overwritten below.
    if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_variable_ = old;
    if (start()) setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

void PrivateBus::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // Keeps the destructor from signalling a pid that has been reaped and may since belong to
    // another process.
    pid_ = 0;
}

bool PrivateBus::start() {
    kill();
    std::error_code ignored;
    // A killed daemon leaves its socket file behind. On a first start there is none, which is no
    // error.
    std::filesystem::remove(dir_ / "socket", ignored);
    // With --nofork the pid kept is the daemon's own, and the printed address shows that it is
    // listening.
    const std::string printed = spawn_and_read_line(
        {"/usr/bin/dbus-daemon", "--config-file=" + (dir_ / "bus.conf").string(), "--nofork", "--print-address=1"}, pid_);
    // Without the daemon's guid: a client that reaches a new daemon there takes it.
    address_ = printed.empty() ? std::string() : "unix:path=" + (dir_ / "socket").string();
    return !address_.empty();
}

PrivateBus::~PrivateBus() {
    end(pid_);
    if (saved_variable_) {
        setenv("DBUS_SESSION_BUS_ADDRESS", saved_variable_->c_str(), 1);
    } else {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

SessionBusVariable::SessionBusVariable(const std::string& address) {
    if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_ = old;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

SessionBusVariable::~SessionBusVariable() {
    if (saved_) {
        setenv("DBUS_SESSION_BUS_ADDRESS", saved_->c_str(), 1);
    } else {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
}

FakeService::FakeService(const std::string& kind) {
    // Any other first line, or none, leaves the service not ready. The pid is kept either way, so
    // the destructor still ends the process.
    ready_ = spawn_and_read_line({"/usr/bin/python3", VESPERLY_FAKE_DESKTOP, kind}, pid_) == "ready";
}

FakeService::~FakeService() { end(pid_); }

Asker::Asker() {
    sd_bus* raw = nullptr;
    // Connects to the address in the environment at this moment, so an Asker must be made after
    // the PrivateBus. When that fails, ask answers with an empty string and signal with false.
    if (sd_bus_open_user(&raw) >= 0) bus_.reset(raw);
}

std::string Asker::ask(const char* service, const char* method) { return ask(service, method, nullptr); }

// The variable arguments must match types exactly, as nothing checks them: "us" needs a 32-bit
// unsigned number and then a C string.
std::string Asker::ask(const char* service, const char* method, const char* types, ...) {
    if (!bus_) return {};
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus_.get(), &call, service, "/test/vesperly/Fake", "test.vesperly.Fake", method) <
        0) {
        return {};
    }
    if (types != nullptr) {
        va_list arguments;
        va_start(arguments, types);
        sd_bus_message_appendv(call, types, arguments);
        va_end(arguments);
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::string answer;
    // The limit is in microseconds: 5'000'000 is 5 s.
    if (sd_bus_call(bus_.get(), call, 5'000'000, &error, &reply) >= 0) {
        const char* text = nullptr;
        // The text lies inside the reply, so it is copied before the reply is released.
        if (sd_bus_message_read(reply, "s", &text) >= 0) answer = text;
    }
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    sd_bus_error_free(&error);
    return answer;
}

bool Asker::signal(const char* destination, const char* path, const char* interface, const char* member,
                   const char* types, ...) {
    if (!bus_) return false;
    sd_bus_message* message = nullptr;
    if (sd_bus_message_new_signal(bus_.get(), &message, path, interface, member) < 0) return false;
    // Without a destination the signal goes to everyone. From here on, the first step that fails
    // makes the later ones be skipped.
    bool sent = destination == nullptr || sd_bus_message_set_destination(message, destination) >= 0;
    va_list arguments;
    va_start(arguments, types);
    sent = sent && sd_bus_message_appendv(message, types, arguments) >= 0;
    va_end(arguments);
    // Flushed at once, because no loop runs on this connection to send it later.
    sent = sent && sd_bus_send(bus_.get(), message, nullptr) >= 0 && sd_bus_flush(bus_.get()) >= 0;
    sd_bus_message_unref(message);
    return sent;
}

bool pump_until(desktop::Bus& bus, const std::function<bool()>& done, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    // The condition is tested after each processing step. One that always gives false makes this a
    // timed pump of the bus.
    while (std::chrono::steady_clock::now() < deadline) {
        bus.process();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace testing_support
