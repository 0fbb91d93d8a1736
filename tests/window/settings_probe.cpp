// A helper of the window tests that look at settings.json while the real program runs:
//
//   settings_probe busy FILE COUNT       writes a document with COUNT timers (a few of them running)
//                                        and a running pomodoro, opening on the Timers tab
//   settings_probe check FILE            exit 0 when FILE holds a whole document, 1 when it is
//                                        rejected, 2 when it cannot be read
//   settings_probe watch FILE SECONDS    reads FILE over and over for SECONDS; exit 1 at the first
//                                        read that is not a whole document; prints the reads made
//   settings_probe kill-at-temporary FOLDER PID SECONDS
//                                        SIGKILLs PID the moment a temporary file of a save
//                                        (settings.json.tmp-*) is created in FOLDER; exit 1 if
//                                        none is created within SECONDS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "io/file_handle.h"
#include "settings/document.h"

namespace {

std::optional<std::string> contents(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return text;
}

int busy(const char* path, int count) {
    settings::Settings s;
    s.active_tab = 1;
    for (int i = 0; i < count; ++i) {
        model::Timer t;
        t.id = static_cast<std::uint64_t>(i + 1);
        t.label = fmt::format("Timer {} für Tee", i + 1);
        t.total_secs = 3600;
        t.remaining_secs = static_cast<std::uint32_t>(600 + i);
        t.state = i % 50 == 0 ? model::TimerState::Running : model::TimerState::Paused;
        t.created_at = 1765699500 + i;
        s.timers.push_back(t);
    }
    s.next_timer_id = static_cast<std::uint64_t>(count + 1);
    s.pomodoro.state = pomodoro::PomodoroState::Running;
    s.audio_muted = true;
    std::ofstream(path, std::ios::binary) << settings::write_document(s);
    return 0;
}

int check(const char* path) {
    const std::optional<std::string> text = contents(path);
    if (!text) return 2;
    return settings::read_document(*text) ? 0 : 1;
}

int watch(const char* path, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long reads = 0;
    while (std::chrono::steady_clock::now() < end) {
        const std::optional<std::string> text = contents(path);
        ++reads;
        if (!text || !settings::read_document(*text)) {
            std::printf("read %ld of %s is not a whole document (%zu bytes)\n", reads, path,
                        text ? text->size() : 0);
            return 1;
        }
    }
    std::printf("%ld whole reads\n", reads);
    return 0;
}

int kill_at_temporary(const char* folder, pid_t pid, double seconds) {
    const io::FileHandle watcher(::inotify_init1(IN_CLOEXEC));
    if (!watcher.valid() || ::inotify_add_watch(watcher.get(), folder, IN_CREATE) < 0) return 2;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    alignas(inotify_event) char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
        pollfd ready{watcher.get(), POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        const ssize_t got = ::read(watcher.get(), buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::string_view(event->name).starts_with("settings.json.tmp-")) {
                ::kill(pid, SIGKILL);
                return 0;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "busy" && argc == 4) return busy(argv[2], std::atoi(argv[3]));
    if (command == "check" && argc == 3) return check(argv[2]);
    if (command == "watch" && argc == 4) return watch(argv[2], std::atof(argv[3]));
    if (command == "kill-at-temporary" && argc == 5) {
        return kill_at_temporary(argv[2], static_cast<pid_t>(std::atol(argv[3])), std::atof(argv[4]));
    }
    std::fprintf(stderr, "usage: settings_probe busy|check|watch|kill-at-temporary ...\n");
    return 2;
}
