#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "io/file_handle.h"
#include "wake/way.h"

namespace wake {

// The helper program's file name, beside the executable in a build folder, or in the folder an
// install gives it (/usr/libexec/vesperly for the package).
inline constexpr const char* kHelperName = "vesperly-wake-helper";

// The folder the build installs the helper in.
std::filesystem::path installed_helpers();

// Where the helper for `executable` is, if it is there at all: beside it, else in `installed`.
std::optional<std::filesystem::path> find_helper(const std::filesystem::path& executable,
                                                 const std::filesystem::path& installed = installed_helpers());

// The computer woken by vesperly-wake-helper, a small program of the package with the right to
// wake it, which holds the one alarm-clock timer for this program (this program has no right of
// its own). The two speak over a socket pair that this one made and owns: the helper ends when it
// closes, with this object or with the program.
class HelperTimer final : public Way {
public:
    // Starts the helper; nullptr when it could not be started.
    static std::unique_ptr<HelperTimer> start(const std::filesystem::path& program);
    ~HelperTimer() override;
    HelperTimer(const HelperTimer&) = delete;
    HelperTimer& operator=(const HelperTimer&) = delete;

    void wake_at(std::optional<std::int64_t> unix_secs) override;
    Standing standing() const override { return standing_; }
    int fd() const override { return socket_.get(); }
    bool take() override;

    pid_t pid() const { return pid_; }

private:
    HelperTimer(io::FileHandle socket, pid_t pid) : socket_(std::move(socket)), pid_(pid) {}
    void gone();

    io::FileHandle socket_;
    pid_t pid_ = 0;
    Standing standing_ = Standing::Trying;
};

}  // namespace wake
