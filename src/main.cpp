#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include "desktop/instance_door.h"
#include "i18n/messages.h"
#include "i18n/text.h"
#include "launch/arguments.h"
#include "launch/relaunch.h"
#include "settings/hand_over.h"
#include "settings/instance_lock.h"
#include "settings/storage.h"
#include "shell/shell.h"

namespace {

using namespace std::chrono_literals;

// How long a later start or a command waits for the running program to answer.
constexpr std::chrono::milliseconds kAnswerWait = 2000ms;

desktop::Command command_for(launch::PomodoroAction action) {
    switch (action) {
        case launch::PomodoroAction::Start: return desktop::Command::PomodoroStart;
        case launch::PomodoroAction::Pause: return desktop::Command::PomodoroPause;
        case launch::PomodoroAction::Toggle: return desktop::Command::PomodoroToggle;
        case launch::PomodoroAction::Skip: return desktop::Command::PomodoroSkip;
        case launch::PomodoroAction::Reset: return desktop::Command::PomodoroReset;
    }
    return desktop::Command::PomodoroStart;
}

// What a start that runs the program asks one that already runs.
desktop::Command knock_for(const launch::Arguments& arguments) {
    if (arguments.background) return desktop::Command::Check;
    switch (arguments.start_action) {
        case launch::StartAction::NewTimer: return desktop::Command::NewTimer;
        case launch::StartAction::StartFocus: return desktop::Command::StartFocus;
        case launch::StartAction::None: break;
    }
    return desktop::Command::Show;
}

// One line on standard error for a command that did not reach the running program.
int not_reached(desktop::Reached reached) {
    const char* why = "Vesperly is not running";
    switch (reached) {
        case desktop::Reached::Stranger: why = "another user's program holds Vesperly's name for this settings.json"; break;
        case desktop::Reached::NoAnswer: why = "Vesperly runs but does not answer"; break;
        case desktop::Reached::NotUnderstood: why = "the running Vesperly does not know this command"; break;
        case desktop::Reached::NotRunning:
        case desktop::Reached::Answered: break;
    }
    std::fprintf(stderr, "vesperly: %s\n", why);
    return 1;
}

bool print_line(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    return std::fflush(stdout) == 0;
}

// status, pomodoro, show, quit: said to the program that runs with this settings.json.
int run_command(const launch::Arguments& arguments, const std::optional<std::filesystem::path>& document) {
    if (!document) return not_reached(desktop::Reached::NotRunning);
    const auto doors =
        settings::InstanceLock::doors_for(*document, settings::runtime_folder(std::getenv("XDG_RUNTIME_DIR"), false));
    if (arguments.command == launch::Command::Status && arguments.follow) {
        const desktop::Reached reached =
            desktop::follow(doors, desktop::status_request(arguments.form, true), kAnswerWait, print_line);
        if (reached != desktop::Reached::Answered) return not_reached(reached);
        if (std::ferror(stdout)) return 1;
        std::fputs("vesperly: Vesperly is no longer running\n", stderr);
        return 1;
    }
    std::string request;
    switch (arguments.command) {
        case launch::Command::Status: request = desktop::status_request(arguments.form, false); break;
        case launch::Command::Pomodoro: request = desktop::request_for(command_for(arguments.pomodoro)); break;
        case launch::Command::Show: request = desktop::request_for(desktop::Command::Show); break;
        case launch::Command::Quit: request = desktop::request_for(desktop::Command::Quit); break;
        case launch::Command::Run: break;
    }
    const desktop::Answer answer = desktop::ask(doors, request, kAnswerWait);
    if (answer.reached != desktop::Reached::Answered) return not_reached(answer.reached);
    if (arguments.command == launch::Command::Status) return print_line(answer.line) ? 0 : 1;
    return 0;
}

// Another Vesperly of this user runs with this settings.json: it is asked to show its window (or
// what the start is for, or for a start in the background only whether it runs). Its answer ends
// this start with status 0.
int ask_the_running_one(const settings::InstanceLock& lock, const launch::Arguments& arguments) {
    const desktop::Answer answer = desktop::ask({lock.door()}, desktop::request_for(knock_for(arguments)), kAnswerWait);
    if (answer.reached == desktop::Reached::Answered && answer.line == "ok") return 0;
    std::fprintf(stderr, "%s\n", i18n::tr_fmt("Error: {}", _("Vesperly is already running with this settings.json")).c_str());
    return 1;
}

// The hand-over the command line names, when its first descriptor is one: a memory file the
// program sealed. Anything else named there is left alone.
std::optional<shell::HandedOver> handed_over_to(const launch::Arguments& arguments) {
    if (arguments.hand_over.empty()) return std::nullopt;
    const int state = arguments.hand_over.front();
    std::optional<std::string> text = launch::read_sealed_hand_over(state, settings::kMaxHandOver);
    if (!text) return std::nullopt;
    ::close(state);
    return shell::HandedOver{std::move(*text), {arguments.hand_over.begin() + 1, arguments.hand_over.end()}};
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything is said, and before other threads start (it may set LANGUAGE).
    i18n::setup_program_messages();
    const std::optional<launch::Arguments> arguments =
        launch::parse_arguments(std::span<const char* const>(argv + 1, argc > 1 ? static_cast<std::size_t>(argc - 1) : 0));
    if (!arguments) {
        std::fprintf(stderr, "%s\n", launch::usage().c_str());
        return 2;
    }
    if (arguments->help) {
        std::printf("%s\n", launch::usage().c_str());
        return 0;
    }
    const std::optional<settings::Places> places = settings::places();
    const std::optional<std::filesystem::path> path =
        places ? std::optional<std::filesystem::path>(places->settings) : std::nullopt;
    if (arguments->command != launch::Command::Run) return run_command(*arguments, path);

    // A run that an earlier one in this process handed over to, as it executed the program anew.
    std::optional<shell::HandedOver> handed_over = handed_over_to(*arguments);

    // One program per settings.json: a second one would overwrite the first one's changes. The
    // lock is held until main returns; without a settings path nothing is stored and nothing locked.
    // A run handed over to keeps the lock the earlier one held.
    std::optional<settings::InstanceLock> lock;
    std::vector<int> no_fds;
    if (path) {
        lock.emplace(*path, settings::runtime_folder(std::getenv("XDG_RUNTIME_DIR"), true),
                     handed_over ? handed_over->fds : no_fds);
    }
    if (lock && lock->state() == settings::InstanceLock::State::Taken) return ask_the_running_one(*lock, *arguments);
    if (lock && lock->state() == settings::InstanceLock::State::Squatted) {
        std::fputs("vesperly: another user holds the lock of this settings.json; running without it, so a second "
                   "start is not kept from writing the same document\n",
                   stderr);
    }
    if (lock && lock->state() == settings::InstanceLock::State::Unusable) {
        std::fprintf(stderr, "%s\n",
                     i18n::tr_fmt("Vesperly cannot tell whether another one runs with this settings.json ({})",
                                  std::strerror(lock->error()))
                         .c_str());
    }
    if (places) {
        if (const std::optional<std::string> failure = settings::make_folders(*places)) {
            std::fprintf(stderr, "vesperly: settings and history not kept: %s\n", failure->c_str());
        }
    }

    shell::Start start{arguments->background, lock ? lock->listening_fd() : -1, lock ? lock->descriptors() : no_fds,
                       std::nullopt, std::move(handed_over)};
    if (arguments->start_action != launch::StartAction::None) start.first_command = knock_for(*arguments);
    if (const auto failure = shell::run_program(shell::WindowOptions{}, start)) {
        std::fprintf(stderr, "%s\n", i18n::tr_fmt("Error: {}", *failure).c_str());
        return 1;
    }
    return 0;
}
