/*
 * Serves one-line requests from other processes over a local socket, and holds the calling side
 * too. One thread polls the listening socket, an eventfd and the callers; it parses a caller's
 * line, queues a command under the mutex or flags that a status is wanted, then calls wake_. The
 * main loop responds through take_commands() and give_status(), which leave results under that
 * mutex and poke the eventfd so that the thread sends them. On the other side ask() and follow()
 * connect, send a line and read lines back. hand_over() ends the thread and yields its callers for
 * a later door's constructor.
 */
#include "desktop/instance_door.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <utility>

namespace desktop {

namespace {

using Clock = std::chrono::steady_clock;
using launch::StatusForm;

// How long the door waits for a caller to say what it wants once connected.
constexpr std::chrono::milliseconds kHearing{1000};
// How long a caller waits between tries while the door's queue is full.
constexpr std::chrono::milliseconds kRetry{20};
// What the door keeps unsent for one caller (a follower that does not read) before it hangs up.
constexpr std::size_t kMaxUnsent = 1 << 20;

constexpr std::string_view kOk = "ok";

// Read both ways: parse_request() finds the command for a text, request_for() the text for a
// command, so both sides share one wording. A command without an entry here gives an empty
// request.
constexpr std::array<std::pair<std::string_view, Command>, 10> kCommands{{
    {"show", Command::Show},
    {"check", Command::Check},
    {"new-timer", Command::NewTimer},
    {"start-focus", Command::StartFocus},
    {"pomodoro start", Command::PomodoroStart},
    {"pomodoro pause", Command::PomodoroPause},
    {"pomodoro toggle", Command::PomodoroToggle},
    {"pomodoro skip", Command::PomodoroSkip},
    {"pomodoro reset", Command::PomodoroReset},
    {"quit", Command::Quit},
}};
constexpr std::array<std::pair<std::string_view, StatusForm>, 3> kForms{
    {{"text", StatusForm::Text}, {"json", StatusForm::Json}, {"waybar", StatusForm::Waybar}}};

// A request as the door reads it.
struct Request {
    enum class Kind : std::uint8_t { Command, Status, Follow } kind = Kind::Command;
    Command command = Command::Show;
    StatusForm form = StatusForm::Text;
};

// The match is exact, without trimming. For "status json" no command fits, the prefix "status "
// does, and the remaining "json" picks StatusForm::Json. "status" alone gives none, and the door
// then hangs up.
std::optional<Request> parse_request(std::string_view line) {
    for (const auto& [text, command] : kCommands) {
        if (line == text) return Request{Request::Kind::Command, command, {}};
    }
    for (const auto& [prefix, kind] : {std::pair{std::string_view("status "), Request::Kind::Status},
                                       std::pair{std::string_view("follow "), Request::Kind::Follow}}) {
        if (!line.starts_with(prefix)) continue;
        for (const auto& [name, form] : kForms) {
            if (line.substr(prefix.size()) == name) return Request{kind, {}, form};
        }
    }
    return std::nullopt;
}

// A timeout for poll(), rounded up: 0.4 ms left, cut to 0, would make poll() return at once again
// and again until the deadline. A past deadline gives 0, and the cap keeps the value within an
// int.
int milliseconds_until(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(std::min<long long>(left, 1 << 30)) : 0;
}

// The kernel supplies these credentials, not the other end. On an accepted socket they are the
// connecting process's, on a connected one the listener's, so both sides use this check. A failed
// lookup counts as another user.
bool same_user(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE. It never waits: a full
// socket buffer also returns false, and what went out before stays sent.
bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Adds to the eventfd's counter, which ends the thread's poll(). Several pokes may be read as one,
// so the data must be in place under the mutex before the poke.
void poke(int eventfd) {
    const std::uint64_t one = 1;
    if (::write(eventfd, &one, sizeof one) < 0) {
        // Full: the thread has many pokes to read already.
    }
}

}  // namespace

std::string request_for(Command command) {
    for (const auto& [text, known] : kCommands) {
        if (known == command) return std::string(text);
    }
    return {};
}

std::string status_request(StatusForm form, bool follow) {
    for (const auto& [name, known] : kForms) {
        if (known == form) return std::string(follow ? "follow " : "status ") + std::string(name);
    }
    return {};
}

// One caller, from its connection to its hang-up; only the door's thread touches it.
struct InstanceDoor::Caller {
    enum class Stage : std::uint8_t {
        Hearing,    // connected; has until `deadline` to say what it wants
        Command,    // waits for the main loop to take its command
        Status,     // waits for the status
        Following,  // gets a line at each change
    };

    std::uint64_t serial = 0;
    io::FileHandle fd;
    Stage stage = Stage::Hearing;
    Clock::time_point deadline;
    // Kept after parsing, so that a later door can parse it again after a hand-over.
    std::string heard;   // the request so far
    std::string unsent;  // what is still to be sent to it
    StatusForm form = StatusForm::Text;
    std::string last_line;  // following: the status it got last
    // Must be set before the last say(): send_some() checks it once the text is out, and with
    // nothing unsent no POLLOUT comes to check it again.
    bool hang_up_when_sent = false;
    // Only a mark: the thread's loop erases the caller later, so indexes into the vector hold
    // during a round.
    bool gone = false;

    void say(std::string_view line) {
        unsent.append(line);
        unsent += '\n';
        send_some();
    }
    void send_some() {
        while (!unsent.empty()) {
            const ssize_t sent = ::send(fd.get(), unsent.data(), unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) {
                unsent.erase(0, static_cast<std::size_t>(sent));
            } else if (sent < 0 && errno == EINTR) {
                continue;
            } else {
                // EAGAIN means the socket buffer is full: the rest stays in unsent until POLLOUT.
                // Other errors end the caller.
                if (sent == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) gone = true;
                break;
            }
        }
        if (unsent.size() > kMaxUnsent || (unsent.empty() && hang_up_when_sent)) gone = true;
    }
};

// The thread starts in the body, once the members it uses are built. Without a listening socket or
// an eventfd none starts, and hand_over() returns the given callers untouched.
InstanceDoor::InstanceDoor(int listening_fd, std::function<void()> wake, std::vector<Handed> callers)
    : wake_(std::move(wake)), poke_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), handed_(std::move(callers)) {
    if (listening_fd >= 0 && poke_.valid()) thread_ = std::thread([this, listening_fd] { serve(listening_fd); });
}

InstanceDoor::~InstanceDoor() { stop(); }

std::vector<InstanceDoor::Handed> InstanceDoor::hand_over() {
    // A plain bool is enough: it is written before the atomic stop_, and the thread reads it only
    // after seeing stop_ true.
    handing_over_ = true;
    stop();
    return std::exchange(handed_, {});
}

void InstanceDoor::stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    const std::uint64_t one = 1;
    if (::write(poke_.get(), &one, sizeof one) < 0) {
        // Nothing else can end the thread; it is left to end with the process.
        thread_.detach();
        return;
    }
    thread_.join();
}

// Being taken, not being carried out, earns a command its "ok". The serials move to answered_ in
// the same locked step that empties commands_, so each command is handed out once.
std::vector<Command> InstanceDoor::take_commands() {
    std::vector<Command> commands;
    {
        const std::lock_guard lock(mutex_);
        for (const auto& [serial, command] : commands_) {
            commands.push_back(command);
            answered_.push_back(serial);
        }
        commands_.clear();
    }
    if (!commands.empty()) poke(poke_.get());
    return commands;
}

InstanceDoor::StatusWanted InstanceDoor::status_wanted() const {
    if (status_asked_) return StatusWanted::Now;
    return followers_ > 0 ? StatusWanted::IfChanged : StatusWanted::No;
}

// A status the thread has not fetched yet is replaced, so followers may miss a state in between
// but get the newest.
void InstanceDoor::give_status(launch::StatusTexts texts) {
    {
        const std::lock_guard lock(mutex_);
        status_ = std::move(texts);
        status_asked_ = false;
    }
    poke(poke_.get());
}

void InstanceDoor::serve(int listening_fd) {
    std::vector<Caller> callers;

    // What the main loop handed over: answers to commands, the status.
    const auto pass_on = [&] {
        std::vector<std::uint64_t> answered;
        std::optional<launch::StatusTexts> status;
        {
            const std::lock_guard lock(mutex_);
            answered.swap(answered_);
            status.swap(status_);
        }
        for (Caller& c : callers) {
            if (c.stage == Caller::Stage::Command &&
                std::find(answered.begin(), answered.end(), c.serial) != answered.end()) {
                c.hang_up_when_sent = true;
                c.say(kOk);
            } else if (status && c.stage == Caller::Stage::Status) {
                c.hang_up_when_sent = true;
                c.say(status->in(c.form));
            } else if (status && c.stage == Caller::Stage::Following && c.last_line != status->in(c.form)) {
                c.last_line = status->in(c.form);
                c.say(c.last_line);
            }
        }
    };

    // The caller said what it wants.
    const auto begin = [&](Caller& c, const Request& request) {
        c.form = request.form;
        switch (request.kind) {
            case Request::Kind::Command: {
                c.stage = Caller::Stage::Command;
                // The lock ends with this case's block, before wake_() runs on this thread, so a
                // wake_ that calls into the door does not meet a mutex already held here.
                const std::lock_guard lock(mutex_);
                commands_.emplace_back(c.serial, request.command);
                break;
            }
            case Request::Kind::Status:
            case Request::Kind::Follow:
                c.stage = request.kind == Request::Kind::Status ? Caller::Stage::Status : Caller::Stage::Following;
                // Set for a new follower too, so its first line does not wait for the next change.
                status_asked_ = true;
                break;
        }
        if (wake_) wake_();
    };

    // What the caller said: its request, once the line is whole.
    const auto take_heard = [&](Caller& c, std::string_view said) {
        c.heard.append(said);
        const std::size_t end = c.heard.find('\n');
        if (end == std::string::npos) {
            if (c.heard.size() >= kMaxRequest) c.gone = true;
            return;
        }
        // The line feed must be the last byte heard: "show\n" is parsed, while "show\nquit\n" is
        // refused whole.
        const std::optional<Request> request =
            end + 1 == c.heard.size() ? parse_request(std::string_view(c.heard).substr(0, end)) : std::nullopt;
        if (!request) {
            c.gone = true;
            return;
        }
        begin(c, *request);
    };

    // Reads what the caller sent: its request while it is heard, nothing after that (a hang-up).
    const auto hear = [&](Caller& c) {
        char buffer[kMaxRequest];
        // Reads only what still fits: after "pomodoro " (9 bytes) the room is 55. A caller still
        // heard has fewer than kMaxRequest bytes, so room is not 0, which would make recv() return
        // 0 like a hang-up.
        const std::size_t room = c.stage == Caller::Stage::Hearing ? kMaxRequest - c.heard.size() : sizeof buffer;
        const ssize_t got = ::recv(c.fd.get(), buffer, room, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // After its request a caller has nothing more to say: further bytes drop it just as an end
        // of stream does. This is also how a follower's leaving is noticed.
        if (got <= 0 || c.stage != Caller::Stage::Hearing) {
            c.gone = true;
            return;
        }
        take_heard(c, std::string_view(buffer, static_cast<std::size_t>(got)));
    };

    // The callers an earlier door handed over, heard again from what they said; one that had its
    // answer only gets the rest of it.
    const auto take_handed = [&] {
        for (Handed& h : std::exchange(handed_, {})) {
            if (!h.fd.valid() || !same_user(h.fd.get())) continue;
            ::fcntl(h.fd.get(), F_SETFD, FD_CLOEXEC);
            ::fcntl(h.fd.get(), F_SETFL, ::fcntl(h.fd.get(), F_GETFL) | O_NONBLOCK);
            Caller c;
            c.serial = next_serial_++;
            c.fd = std::move(h.fd);
            c.deadline = Clock::now() + kHearing;
            c.unsent = std::move(h.unsent);
            c.last_line = std::move(h.last_line);
            if (h.answered) {
                // Its serial is new and no command is queued for it, so pass_on() does not answer
                // it again. send_some() marks it gone once nothing is left.
                c.stage = Caller::Stage::Command;
                c.heard = std::move(h.heard);
                c.hang_up_when_sent = true;
                c.send_some();
            } else {
                // Parsing again puts the caller back where it was: "follow text\n" makes it a
                // follower, whose kept last_line prevents repeating an unchanged status; a partial
                // "pomo" stays in Hearing with a fresh deadline; a command not yet taken is queued
                // anew.
                take_heard(c, h.heard);
            }
            if (!c.gone) callers.push_back(std::move(c));
        }
    };

    // Hands every caller over as it stands, once those whose answer is ready have it.
    const auto hand_over_callers = [&] {
        // Must come first: a command already taken but not yet answered would otherwise be queued
        // again by the next door and carried out twice.
        pass_on();
        for (Caller& c : callers) {
            if (c.gone) continue;
            handed_.push_back({std::move(c.fd), std::move(c.heard), std::move(c.unsent), std::move(c.last_line),
                               c.hang_up_when_sent});
        }
    };

    // Takes every caller that is there; one of another user is hung up on at once.
    const auto admit = [&] {
        for (;;) {
            io::FileHandle fd(::accept4(listening_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!fd.valid()) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            if (!same_user(fd.get())) continue;
            if (callers.size() >= kMaxCallers) {
                // Puts callers still heard before the others, then the earliest deadline first. If
                // even the minimum is not in Hearing, all places are held by callers that wait for
                // an answer or follow, and the new one is turned away.
                const auto longest = std::min_element(callers.begin(), callers.end(), [](const Caller& a, const Caller& b) {
                    const bool a_hears = a.stage == Caller::Stage::Hearing;
                    const bool b_hears = b.stage == Caller::Stage::Hearing;
                    return a_hears != b_hears ? a_hears : a.deadline < b.deadline;
                });
                if (longest->stage != Caller::Stage::Hearing) continue;
                callers.erase(longest);
            }
            Caller c;
            c.serial = next_serial_++;
            c.fd = std::move(fd);
            c.deadline = Clock::now() + kHearing;
            callers.push_back(std::move(c));
        }
    };

    take_handed();
    std::vector<pollfd> watched;
    for (;;) {
        watched.assign({{listening_fd, POLLIN, 0}, {poke_.get(), POLLIN, 0}});
        std::optional<Clock::time_point> next_deadline;
        for (const Caller& c : callers) {
            // POLLOUT is asked for only with something unsent: a socket with room is writable all
            // the time and would end each poll() at once.
            watched.push_back({c.fd.get(), static_cast<short>(POLLIN | (c.unsent.empty() ? 0 : POLLOUT)), 0});
            if (c.stage == Caller::Stage::Hearing && (!next_deadline || c.deadline < *next_deadline)) {
                next_deadline = c.deadline;
            }
        }
        const int timeout = next_deadline ? milliseconds_until(*next_deadline) : -1;
        if (::poll(watched.data(), watched.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (stop_) {
            if (handing_over_) hand_over_callers();
            return;
        }
        if (watched[1].revents != 0) {
            std::uint64_t count = 0;
            // Reading resets the counter to 0; left unread, it would keep poll() from sleeping.
            if (::read(poke_.get(), &count, sizeof count) < 0) {
                // Read by an earlier round.
            }
            pass_on();
        }
        const auto now = Clock::now();
        // The list was built as listener, eventfd, then callers in order, so caller i is entry i +
        // 2. That holds because erasing and admitting wait until after this loop.
        for (std::size_t i = 0; i < callers.size(); ++i) {
            Caller& c = callers[i];
            const short events = watched[i + 2].revents;
            if ((events & POLLOUT) != 0) c.send_some();
            if ((events & (POLLIN | POLLHUP | POLLERR)) != 0 && !c.gone) hear(c);
            // Checked after hear(), so a request read in the same round as its deadline still
            // counts.
            if (c.stage == Caller::Stage::Hearing && c.deadline <= now) c.gone = true;
        }
        std::erase_if(callers, [](const Caller& c) { return c.gone; });
        if ((watched[0].revents & (POLLERR | POLLNVAL)) != 0) return;
        if ((watched[0].revents & POLLIN) != 0) admit();
        followers_ = static_cast<std::size_t>(
            std::count_if(callers.begin(), callers.end(), [](const Caller& c) { return c.stage == Caller::Stage::Following; }));
    }
}

namespace {

// The connection to the first door where a program of this user listens.
struct Connection {
    io::FileHandle fd;
    Reached reached = Reached::NotRunning;  // Answered once connected
};

// Returns the first door that accepts and belongs to this user. Only a full queue is worth another
// round; without one, a single round decides between Stranger and NotRunning.
Connection connect_to_ours(const std::vector<settings::DoorAddress>& doors, Clock::time_point deadline) {
    bool stranger = false;
    for (;;) {
        // A door whose queue of callers is full refuses at once (a program that does not take them,
        // or a name squatted by one that never does): the others are tried, then it again until
        // the deadline.
        bool full = false;
        for (const settings::DoorAddress& door : doors) {
            io::FileHandle fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
            if (!fd.valid()) return {};
            if (::connect(fd.get(), door.get(), door.length) == 0) {
                if (same_user(fd.get())) return {std::move(fd), Reached::Answered};
                stranger = true;
            } else if (errno == EAGAIN) {
                full = true;
            }
        }
        if (!full) return {{}, stranger ? Reached::Stranger : Reached::NotRunning};
        // Gives up when the next try would fall on or after the deadline: with 1000 ms given, from
        // 980 ms on.
        if (Clock::now() + kRetry >= deadline) return {{}, Reached::NoAnswer};
        std::this_thread::sleep_for(kRetry);
    }
}

// Reads lines from a connection, up to kMaxAnswer bytes each.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}

    enum class Got : std::uint8_t { Line, Ended, TimedOut };
    // The next line (without its line feed) before the deadline, or with none until it comes.
    Got next(std::optional<Clock::time_point> deadline, std::string& line) {
        for (;;) {
            // The buffer comes before the socket: one chunk may bring several lines, and later
            // calls hand out the rest.
            const std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return Got::Line;
            }
            if (buffer_.size() > kMaxAnswer) return Got::Ended;
            char chunk[16384];
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got > 0) {
                buffer_.append(chunk, static_cast<std::size_t>(got));
                continue;
            }
            if (got == 0) return Got::Ended;
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return Got::Ended;
            pollfd p{fd_, POLLIN, 0};
            // Reached only when recv() found nothing, so data already there wins over a past
            // deadline. An interrupted poll() goes round again with the time left worked out anew.
            const int ready = ::poll(&p, 1, deadline ? milliseconds_until(*deadline) : -1);
            if (ready == 0) return Got::TimedOut;
            if (ready < 0 && errno != EINTR) return Got::Ended;
        }
    }

private:
    int fd_;
    std::string buffer_;
};

// For a read that brought no line. The door refuses a request by hanging up, hence NotUnderstood
// for an ended stream.
Reached reached_by(LineReader::Got got) {
    return got == LineReader::Got::TimedOut ? Reached::NoAnswer : Reached::NotUnderstood;
}

}  // namespace

Answer ask(const std::vector<settings::DoorAddress>& doors, std::string_view request, std::chrono::milliseconds within) {
    // One deadline covers connecting and answering: if a full queue takes 300 of 1000 ms, 700
    // remain for the line.
    const auto deadline = Clock::now() + within;
    const Connection connection = connect_to_ours(doors, deadline);
    if (connection.reached != Reached::Answered) return {connection.reached, {}};
    if (!send_all(connection.fd.get(), std::string(request) + "\n")) return {Reached::NotUnderstood, {}};
    Answer answer;
    const LineReader::Got got = LineReader(connection.fd.get()).next(deadline, answer.line);
    answer.reached = got == LineReader::Got::Line ? Reached::Answered : reached_by(got);
    return answer;
}

Reached follow(const std::vector<settings::DoorAddress>& doors, std::string_view request,
               std::chrono::milliseconds within, const std::function<bool(const std::string&)>& line) {
    const Connection connection = connect_to_ours(doors, Clock::now() + within);
    if (connection.reached != Reached::Answered) return connection.reached;
    if (!send_all(connection.fd.get(), std::string(request) + "\n")) return Reached::NotUnderstood;
    LineReader reader(connection.fd.get());
    std::string text;
    // The time is counted afresh here, after connecting. Later lines have no deadline, since a
    // status may stay unchanged for long.
    const LineReader::Got first = reader.next(Clock::now() + within, text);
    if (first != LineReader::Got::Line) return reached_by(first);
    // After the first line the result is Answered, whether line() returns false or the connection
    // ends.
    while (line(text)) {
        if (reader.next(std::nullopt, text) != LineReader::Got::Line) break;
    }
    return Reached::Answered;
}

}  // namespace desktop
