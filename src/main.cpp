#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>

#include "desktop/instance_door.h"
#include "launch/arguments.h"
#include "settings/instance_lock.h"
#include "settings/storage.h"
#include "shell/shell.h"

namespace {

// How long a later start waits for the running program to answer.
constexpr std::chrono::milliseconds kAnswerWait{2000};

// Another Vesperly runs with this settings.json: it is asked to show its window (or, for a start
// in the background, only whether it runs). Its answer ends this start with status 0.
int ask_the_running_one(const std::filesystem::path& document, const launch::Arguments& arguments) {
    const desktop::Knock knock = arguments.background ? desktop::Knock::Check : desktop::Knock::Show;
    if (desktop::knock(settings::InstanceLock::name_for(document), knock, kAnswerWait)) return 0;
    std::fputs("Error: Vesperly is already running with this settings.json\n", stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<launch::Arguments> arguments =
        launch::parse_arguments(std::span<const char* const>(argv + 1, argc > 1 ? static_cast<std::size_t>(argc - 1) : 0));
    if (!arguments) {
        std::fprintf(stderr, "%s\n", launch::kUsage);
        return 2;
    }
    if (arguments->help) {
        std::printf("%s\n", launch::kUsage);
        return 0;
    }

    // One program per settings.json: a second one would overwrite the first one's changes. The
    // lock is held until main returns; without a settings path nothing is stored and nothing locked.
    const std::optional<std::filesystem::path> path = settings::settings_path();
    std::optional<settings::InstanceLock> lock;
    if (path) lock.emplace(*path);
    if (lock && lock->state() == settings::InstanceLock::State::Taken) return ask_the_running_one(*path, *arguments);
    if (lock && lock->state() == settings::InstanceLock::State::Unusable) {
        std::fprintf(stderr, "Vesperly cannot tell whether another one runs with this settings.json (%s)\n",
                     std::strerror(lock->error()));
    }

    const shell::Start start{arguments->background, lock ? lock->listening_fd() : -1};
    if (const auto failure = shell::run_program(shell::WindowOptions{}, start)) {
        std::fprintf(stderr, "Error: %s\n", failure->c_str());
        return 1;
    }
    return 0;
}
