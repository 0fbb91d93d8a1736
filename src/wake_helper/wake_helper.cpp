// vesperly-wake-helper: holds the one alarm-clock timer that wakes the computer for Vesperly's next
// alarm, for a Vesperly that has no right to one of its own. It is installed with that right alone
// (the file capability cap_wake_alarm), so that the program itself never runs with a capability.
//
// Vesperly starts it with one end of a socket pair as standard input and tells it over that when
// to wake (see wake/helper_protocol.h). It checks every message, does nothing else, and ends when
// Vesperly closes the socket or goes.
#include <linux/capability.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "wake/alarm_timer.h"
#include "wake/helper_protocol.h"

namespace {

using wake::protocol::Answer;

constexpr int kSocket = STDIN_FILENO;

bool is_packet_socket(int fd) {
    int type = 0;
    socklen_t size = sizeof type;
    return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_SEQPACKET;
}

// Of whatever rights it was started with, only the one to wake the computer stays, and nothing it
// could start would gain any.
void keep_only_the_right_to_wake() {
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    std::array<__user_cap_data_struct, 2> rights{};
    if (::syscall(SYS_capget, &header, rights.data()) != 0) return;
    const std::uint32_t wake_bit = 1u << (CAP_WAKE_ALARM % 32);
    std::array<__user_cap_data_struct, 2> kept{};
    const std::size_t word = CAP_WAKE_ALARM / 32;
    kept[word].permitted = rights[word].permitted & wake_bit;
    kept[word].effective = rights[word].permitted & wake_bit;
    ::syscall(SYS_capset, &header, kept.data());
}

void say(Answer answer) {
    const std::string_view text = wake::protocol::answer_text(answer);
    if (::send(kSocket, text.data(), text.size(), MSG_NOSIGNAL) < 0) {
        // The program is gone: the next read ends the helper.
    }
}

// One message from the program, done. False once the program has closed the socket.
bool hear(wake::AlarmTimer& timer) {
    std::array<char, wake::protocol::kLongestMessage + 1> buffer{};
    const ssize_t size = ::recv(kSocket, buffer.data(), buffer.size(), MSG_TRUNC);
    if (size < 0) return errno == EINTR || errno == EAGAIN;
    if (size == 0) return false;
    if (static_cast<std::size_t>(size) > wake::protocol::kLongestMessage) {
        say(Answer::Invalid);
        return true;
    }
    const std::string_view message(buffer.data(), static_cast<std::size_t>(size));
    const auto request = wake::protocol::read_request(message, static_cast<std::int64_t>(std::time(nullptr)));
    if (!request) {
        say(Answer::Invalid);
    } else if (timer.set(request->at) != 0) {
        say(Answer::Failed);
    } else {
        say(request->at ? Answer::Armed : Answer::Off);
    }
    return true;
}

int serve(wake::AlarmTimer& timer) {
    for (;;) {
        std::array<pollfd, 2> watched{{{kSocket, POLLIN, 0}, {timer.fd(), POLLIN, 0}}};
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        if (watched[0].revents & POLLIN) {
            if (!hear(timer)) return 0;
        } else if (watched[0].revents != 0) {
            return 0;  // hung up
        }
        if (watched[1].revents != 0) {
            const wake::AlarmTimer::Came came = timer.take();
            if (came == wake::AlarmTimer::Came::Fired) say(Answer::Fired);
            if (came == wake::AlarmTimer::Came::ClockSet) say(Answer::ClockSet);
        }
    }
}

}  // namespace

int main(int argc, char**) {
    if (argc != 1 || !is_packet_socket(kSocket)) {
        std::fputs("vesperly-wake-helper: Vesperly starts this program itself; it takes no arguments\n", stderr);
        return 2;
    }
    // The program decides when its helper ends: a Ctrl+C in its terminal, or the terminal closing,
    // reaches the program, which then closes the socket.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    keep_only_the_right_to_wake();
    ::closefrom(STDERR_FILENO + 1);  // whatever else it was handed
    wake::AlarmTimer::Made made = wake::AlarmTimer::make();
    if (!made.timer) {
        say(Answer::Refused);
        return 1;
    }
    say(Answer::Ready);
    return serve(*made.timer);
}
