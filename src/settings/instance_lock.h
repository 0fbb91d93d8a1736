#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "io/file_handle.h"

namespace settings {

// The address of a running program's door: a Unix socket, by name in the abstract namespace or
// by path in a folder.
struct DoorAddress {
    sockaddr_un address{};
    socklen_t length = 0;

    // "@name": a NUL byte, then the name.
    static DoorAddress abstract(const std::string& name);
    // A socket file; nullopt for a path too long for a socket's address.
    static std::optional<DoorAddress> file(const std::filesystem::path& path);
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address); }
};

// The user of the program that listens at `door`, as the system tells it (SO_PEERCRED); nullopt
// when nothing listens there, or it does not take the connection at once.
std::optional<uid_t> listener_of(const DoorAddress& door);

// The program's folder in the user's runtime folder: `xdg_runtime_dir` (XDG_RUNTIME_DIR) and
// "vesperly". Only a folder the user owns and nobody else may enter counts: XDG_RUNTIME_DIR must be
// an absolute path to one, and "vesperly" in it, when it is there, one too (`create` makes it,
// mode 0700). nullopt otherwise.
std::optional<std::filesystem::path> runtime_folder(const char* xdg_runtime_dir, bool create);

// One running program per settings document, and the door later starts reach it by.
//
// The lock is a listening Unix socket in the abstract namespace, named after the document's final
// path (links followed, dangling ones too), taken before the window opens and held until the
// object is destroyed. The system frees the name however the process ends; it needs no
// permission on any folder and leaves no file anywhere. Two settings.json that are links to one
// file share the lock.
//
// Any local user can bind that name first. A name held by another user is not this user's
// program: the lock then moves into the user's runtime folder, where nobody else can make a file
// (a lock file held with flock, and the door's socket beside it). Without a runtime folder the
// program is told that the name is squatted, and runs without the lock.
class InstanceLock {
public:
    enum class State : std::uint8_t {
        Held,      // this program holds the lock
        Taken,     // another program of this user holds it: its door is `door()`
        Squatted,  // another user holds the name, and there is no runtime folder to go to
        Unusable,  // no socket could be made or named: the program runs without the lock
    };

    // `runtime` is runtime_folder(..., true), if there is one.
    InstanceLock(const std::filesystem::path& document, const std::optional<std::filesystem::path>& runtime);
    // The same for a run that an earlier run of the program in this process handed over to: the
    // lock it held is among the descriptors `inherited` (its socket, and in the runtime folder its
    // lock file too) and is kept from there, with no moment where another start could take it;
    // those kept leave the list. When it is not there, the lock is taken as a start takes it.
    InstanceLock(const std::filesystem::path& document, const std::optional<std::filesystem::path>& runtime,
                 std::vector<int>& inherited);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return state_; }
    // Why the lock is unusable (an errno value), 0 otherwise.
    int error() const { return error_; }
    // The listening socket while the lock is held, -1 otherwise: a later start of the program can
    // reach the running one through it.
    int listening_fd() const { return socket_.get(); }
    // The descriptors that hold the lock (the socket, and in the runtime folder the lock file), for
    // a run of the program that takes over from this one in the same process.
    std::vector<int> descriptors() const;
    // Where the holder's door is, while the lock is held or taken.
    const DoorAddress& door() const { return door_; }

    // The socket's name, without the leading NUL byte of the abstract namespace:
    // "vesperly/" and the SHA-256 of the document's final path, in lower-case hex.
    static std::string name_for(const std::filesystem::path& document);
    // Where the door of a program that runs with `document` may be, in the order to try: the
    // abstract name, then the socket in the runtime folder (runtime_folder(..., false)).
    static std::vector<DoorAddress> doors_for(const std::filesystem::path& document,
                                              const std::optional<std::filesystem::path>& runtime);

private:
    void take(const std::filesystem::path& document, const std::optional<std::filesystem::path>& runtime);
    bool keep_inherited(const std::filesystem::path& document, const std::optional<std::filesystem::path>& runtime,
                        std::vector<int>& inherited);
    void take_in_runtime_folder(const std::string& name, const std::filesystem::path& folder);

    io::FileHandle socket_;
    io::FileHandle lock_file_;  // in the runtime folder, held with flock
    std::filesystem::path socket_file_;  // the socket's file in the runtime folder, removed at the end
    DoorAddress door_;
    State state_ = State::Unusable;
    int error_ = 0;
};

}  // namespace settings
