#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/shell.h"
#include "settings/instance_lock.h"
#include "settings/storage.h"

int main() {
    // One program per settings.json: a second one would overwrite the first one's changes. The
    // lock is held until main returns; without a settings path nothing is stored and nothing locked.
    std::optional<settings::InstanceLock> lock;
    if (const std::optional<std::filesystem::path> path = settings::settings_path()) lock.emplace(*path);
    if (lock && lock->state() == settings::InstanceLock::State::Taken) {
        std::fputs("Error: Vesperly is already running with this settings.json\n", stderr);
        return 1;
    }
    if (lock && lock->state() == settings::InstanceLock::State::Unusable) {
        std::fprintf(stderr, "Vesperly cannot tell whether another one runs with this settings.json (%s)\n",
                     std::strerror(lock->error()));
    }

    const app::WindowOptions options;
    if (const auto failure = app::run_native(options, app::run_with())) {
        std::fprintf(stderr, "Error: %s\n", failure->c_str());
        return 1;
    }
    return 0;
}
