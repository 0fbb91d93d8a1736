#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "launch/status.h"
#include "io/file_handle.h"
#include "settings/instance_lock.h"

namespace desktop {

// What a later start of the program, or the command line, asks the one that runs to do.
enum class Command : std::uint8_t {
    Show,        // show your window (made anew if it was closed, raised and focused if it is open)
    Check,       // only say that you run (a start in the background)
    NewTimer,    // show the Timers tab with the new timer's editor
    StartFocus,  // show the Pomodoro tab with a work phase running
    PomodoroStart,
    PomodoroPause,
    PomodoroToggle,
    PomodoroSkip,
    PomodoroReset,
    Quit,
};

// What a caller sends: one line, at most kMaxRequest bytes with its line feed. "show", "check",
// "new-timer", "start-focus", "pomodoro start" (pause, toggle, skip, reset), "quit": a command,
// answered "ok" once the program has taken it. "status text" (json, waybar): the status in that
// form, one line. "follow text" (json, waybar): the status now and a line at each change after.
inline constexpr std::size_t kMaxRequest = 64;
std::string request_for(Command command);
std::string status_request(launch::StatusForm form, bool follow);

// The running program's side of its instance lock's socket: later starts and the command line
// connect to it. A thread serves them all at once, each with its own deadline to say what it
// wants; callers of another user are hung up on, and so is anything but a known request. It wakes
// the main loop (`wake`) when a caller waits for it, and sleeps otherwise: no wake-up while nobody
// calls or while the status does not change. A caller gets its answer only once the main loop has
// taken its request: a program whose loop hangs does not answer.
class InstanceDoor {
public:
    // What the main loop is asked for the status.
    enum class StatusWanted : std::uint8_t {
        No,         // by nobody
        IfChanged,  // by those who follow it: give it when it changed
        Now,        // a caller waits for it (or a new follower for its first line)
    };

    // A caller as it stands when the door is handed over to another run of the program in this
    // process: what it said so far, what it is still to get, the status line it got last, and
    // whether it has had its answer (it then only gets what is unsent).
    struct Handed {
        io::FileHandle fd;
        std::string heard;
        std::string unsent;
        std::string last_line;
        bool answered = false;
    };

    // `listening_fd` is the instance lock's socket; it stays the lock's and must outlive the door.
    // `callers` are those an earlier door handed over: each is heard again from what it said.
    InstanceDoor(int listening_fd, std::function<void()> wake, std::vector<Handed> callers = {});
    ~InstanceDoor();
    InstanceDoor(const InstanceDoor&) = delete;
    InstanceDoor& operator=(const InstanceDoor&) = delete;

    // Stops serving (later callers wait in the socket's queue) and hands over every caller: those
    // whose answer was ready have it sent first.
    std::vector<Handed> hand_over();

    // The commands that came since the last call, in order; each caller is answered now.
    std::vector<Command> take_commands();

    StatusWanted status_wanted() const;
    // The status now, in each form: those who asked get it, followers a line where their form
    // changed since the last they got.
    void give_status(launch::StatusTexts texts);

    // How many callers it holds at once; the one that waited longest to say what it wants makes
    // room for a new one.
    static constexpr std::size_t kMaxCallers = 64;

private:
    struct Caller;
    struct Shared;
    void serve(int listening_fd);
    void stop();

    std::function<void()> wake_;
    io::FileHandle poke_;  // an eventfd: the main loop has something for the thread, or it stops
    std::atomic<bool> stop_{false};
    bool handing_over_ = false;  // set before the thread stops
    std::vector<Handed> handed_;  // in: callers to take at the start; out: those handed over
    std::atomic<bool> status_asked_{false};
    std::atomic<std::size_t> followers_{0};
    std::mutex mutex_;
    std::uint64_t next_serial_ = 1;                          // the door thread's
    std::vector<std::pair<std::uint64_t, Command>> commands_;  // taken, by caller, not yet answered
    std::vector<std::uint64_t> answered_;                      // callers to answer "ok"
    std::optional<launch::StatusTexts> status_;                // given, not yet passed on
    std::thread thread_;
};

// How a call to the running program went.
enum class Reached : std::uint8_t {
    Answered,       // it answered
    NotRunning,     // no program listens for this settings document
    Stranger,       // the one that listens is another user's: not asked
    NoAnswer,       // it did not answer in the time given
    NotUnderstood,  // it hung up on the request (a version without it)
};

struct Answer {
    Reached reached = Reached::NotRunning;
    std::string line;  // the answer, without its line feed
};

// A later start's side: connects to the first of `doors` (InstanceLock::doors_for) where a program
// of this user listens, sends `request` and waits at most `within` for the line it answers.
// Answers are read up to kMaxAnswer bytes.
inline constexpr std::size_t kMaxAnswer = 1 << 20;
Answer ask(const std::vector<settings::DoorAddress>& doors, std::string_view request, std::chrono::milliseconds within);

// Follows the status: connects as ask() does (`within` for the first line) and hands each line to
// `line` until the program ends or `line` returns false. Nothing runs between lines.
Reached follow(const std::vector<settings::DoorAddress>& doors, std::string_view request,
               std::chrono::milliseconds within, const std::function<bool(const std::string&)>& line);

}  // namespace desktop
