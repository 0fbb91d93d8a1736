#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "io/file_handle.h"

namespace settings {

// One running program per settings document: a listening Unix socket in the abstract namespace,
// named after the document's final path (links followed, dangling ones too), taken before the
// window opens and held until the object is destroyed. The system frees the name however the
// process ends; it needs no permission on any folder and leaves no file anywhere. Two
// settings.json that are links to one file share the lock.
class InstanceLock {
public:
    enum class State : std::uint8_t {
        Held,      // this program holds the lock
        Taken,     // another program holds it
        Unusable,  // no socket could be made or named: the program runs without the lock
    };

    explicit InstanceLock(const std::filesystem::path& document);

    State state() const { return state_; }
    // Why the lock is unusable (an errno value), 0 otherwise.
    int error() const { return error_; }
    // The listening socket while the lock is held, -1 otherwise: a later start of the program can
    // reach the running one through it.
    int listening_fd() const { return socket_.get(); }

    // The socket's name, without the leading NUL byte of the abstract namespace:
    // "vesperly/" and the SHA-256 of the document's final path, in lower-case hex.
    static std::string name_for(const std::filesystem::path& document);

private:
    io::FileHandle socket_;
    State state_ = State::Unusable;
    int error_ = 0;
};

}  // namespace settings
