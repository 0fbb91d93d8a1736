#include "settings/instance_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nettle/sha2.h>

#include "settings/resolved_path.h"

namespace settings {

namespace {

namespace fs = std::filesystem;

// Callers that may wait to be taken by the door at once.
constexpr int kBacklog = 64;

// Where the document's bytes finally live: the key of the lock. Links that go round in a loop
// leave the path as it is written.
fs::path final_path(const fs::path& document) {
    if (std::optional<fs::path> resolved = resolve_links(document)) return std::move(*resolved);
    return document.lexically_normal();
}

std::string sha256_hex(const std::string& bytes) {
    sha256_ctx context{};
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    std::string hex;
    for (const std::uint8_t byte : digest) hex += fmt::format("{:02x}", byte);
    return hex;
}

io::FileHandle new_socket() { return io::FileHandle(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)); }

// Gives the socket `fd` the address and listens on it; false with errno set when it cannot.
bool bind_and_listen(int fd, const DoorAddress& door) {
    return ::bind(fd, door.get(), door.length) == 0 && ::listen(fd, kBacklog) == 0;
}

// A folder that is this user's alone: a real folder (not a link), owned by the user, that no one
// else may read, write or enter.
bool private_folder(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

// The socket file of the runtime folder's door for the lock `name` ("vesperly/<hash>"): the first
// half of the hash, which leaves room in a socket's address for a long runtime folder.
fs::path socket_file_in(const fs::path& folder, const std::string& name) {
    return folder / fs::path(name).filename().native().substr(0, 32);
}

}  // namespace

DoorAddress DoorAddress::abstract(const std::string& name) {
    DoorAddress door;
    door.address.sun_family = AF_UNIX;
    const std::size_t size = name.copy(door.address.sun_path + 1, sizeof door.address.sun_path - 1);
    door.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    return door;
}

std::optional<DoorAddress> DoorAddress::file(const fs::path& path) {
    const std::string& native = path.native();
    DoorAddress door;
    if (native.empty() || native.size() >= sizeof door.address.sun_path || native.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    door.address.sun_family = AF_UNIX;
    native.copy(door.address.sun_path, native.size());
    door.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + native.size() + 1);
    return door;
}

namespace {

// Whether `fd` is a Unix stream socket that listens at `door`.
bool listens_at(int fd, const DoorAddress& door) {
    int domain = 0;
    int type = 0;
    int listening = 0;
    socklen_t size = sizeof domain;
    if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0 || domain != AF_UNIX) return false;
    size = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) return false;
    size = sizeof listening;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening == 0) return false;
    sockaddr_un bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0 || length != door.length) return false;
    return std::memcmp(&bound, &door.address, length) == 0;
}

// Whether `fd` is the lock file at `path`, held (or to be had) with flock.
bool holds_lock_file(int fd, const fs::path& path) {
    struct stat open_file {};
    struct stat named {};
    if (::fstat(fd, &open_file) != 0 || ::lstat(path.c_str(), &named) != 0 || !S_ISREG(open_file.st_mode) ||
        open_file.st_dev != named.st_dev || open_file.st_ino != named.st_ino) {
        return false;
    }
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

std::optional<uid_t> listener_of(const DoorAddress& door) {
    const io::FileHandle fd = new_socket();
    if (!fd.valid() || ::connect(fd.get(), door.get(), door.length) != 0) return std::nullopt;
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return std::nullopt;
    return peer.uid;
}

std::optional<fs::path> runtime_folder(const char* xdg_runtime_dir, bool create) {
    if (xdg_runtime_dir == nullptr || xdg_runtime_dir[0] != '/') return std::nullopt;
    const fs::path runtime(xdg_runtime_dir);
    if (!private_folder(runtime)) return std::nullopt;
    const fs::path folder = runtime / "vesperly";
    if (create) ::mkdir(folder.c_str(), 0700);
    if (!private_folder(folder)) return std::nullopt;
    return folder;
}

std::string InstanceLock::name_for(const fs::path& document) {
    return "vesperly/" + sha256_hex(final_path(document).native());
}

std::vector<DoorAddress> InstanceLock::doors_for(const fs::path& document, const std::optional<fs::path>& runtime) {
    const std::string name = name_for(document);
    std::vector<DoorAddress> doors{DoorAddress::abstract(name)};
    if (runtime) {
        if (std::optional<DoorAddress> file = DoorAddress::file(socket_file_in(*runtime, name))) doors.push_back(*file);
    }
    return doors;
}

InstanceLock::InstanceLock(const fs::path& document, const std::optional<fs::path>& runtime) { take(document, runtime); }

InstanceLock::InstanceLock(const fs::path& document, const std::optional<fs::path>& runtime, std::vector<int>& inherited) {
    if (!keep_inherited(document, runtime, inherited)) take(document, runtime);
}

// Among the descriptors inherited, the socket that listens at this document's door (and, for the
// runtime folder's, the lock file held beside it).
bool InstanceLock::keep_inherited(const fs::path& document, const std::optional<fs::path>& runtime,
                                  std::vector<int>& inherited) {
    const std::string name = name_for(document);
    std::vector<DoorAddress> doors{DoorAddress::abstract(name)};
    const fs::path socket_file = runtime ? socket_file_in(*runtime, name) : fs::path();
    if (runtime) {
        if (std::optional<DoorAddress> file = DoorAddress::file(socket_file)) doors.push_back(*file);
    }
    const auto socket = std::find_if(inherited.begin(), inherited.end(), [&](int fd) {
        return std::any_of(doors.begin(), doors.end(), [&](const DoorAddress& door) { return listens_at(fd, door); });
    });
    if (socket == inherited.end()) return false;
    const bool in_runtime_folder = !listens_at(*socket, doors.front());
    auto lock_file = inherited.end();
    if (in_runtime_folder) {
        lock_file = std::find_if(inherited.begin(), inherited.end(),
                                 [&](int fd) { return holds_lock_file(fd, socket_file.native() + ".lock"); });
        if (lock_file == inherited.end()) return false;
    }
    door_ = listens_at(*socket, doors.front()) ? doors.front() : doors.back();
    socket_ = io::FileHandle(*socket);
    ::fcntl(socket_.get(), F_SETFD, FD_CLOEXEC);
    ::fcntl(socket_.get(), F_SETFL, ::fcntl(socket_.get(), F_GETFL) | O_NONBLOCK);  // as new_socket() makes it
    if (in_runtime_folder) {
        lock_file_ = io::FileHandle(*lock_file);
        ::fcntl(lock_file_.get(), F_SETFD, FD_CLOEXEC);
        socket_file_ = socket_file;
    }
    std::erase_if(inherited, [&](int fd) { return fd == socket_.get() || fd == lock_file_.get(); });
    state_ = State::Held;
    return true;
}

void InstanceLock::take(const fs::path& document, const std::optional<fs::path>& runtime) {
    socket_ = new_socket();
    if (!socket_.valid()) {
        error_ = errno;
        return;
    }
    try {
        const std::string name = name_for(document);
        door_ = DoorAddress::abstract(name);
        if (bind_and_listen(socket_.get(), door_)) {
            state_ = State::Held;
        } else if (errno != EADDRINUSE) {
            state_ = State::Unusable;
        } else if (listener_of(door_) == ::geteuid()) {
            state_ = State::Taken;
        } else if (runtime) {
            take_in_runtime_folder(name, *runtime);
        } else {
            state_ = State::Squatted;
        }
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        state_ = State::Unusable;
    }
    if (state_ == State::Unusable) error_ = errno;
    if (state_ != State::Held) {
        socket_.close();
        lock_file_.close();
    }
}

// The abstract name is another user's: the lock is a file in the user's runtime folder, held with
// flock (the system lets go of it however the holder ends), and the door a socket file beside it,
// made anew by each holder.
void InstanceLock::take_in_runtime_folder(const std::string& name, const fs::path& folder) {
    const fs::path socket_file = socket_file_in(folder, name);
    const std::optional<DoorAddress> door = DoorAddress::file(socket_file);
    if (!door) {
        errno = ENAMETOOLONG;
        state_ = State::Unusable;
        return;
    }
    door_ = *door;
    const fs::path lock_path = socket_file.native() + ".lock";
    lock_file_ = io::FileHandle(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lock_file_.valid()) {
        state_ = State::Unusable;
        return;
    }
    if (::flock(lock_file_.get(), LOCK_EX | LOCK_NB) != 0) {
        state_ = errno == EWOULDBLOCK ? State::Taken : State::Unusable;
        return;
    }
    // The socket file of a holder that ended without removing it.
    ::unlink(socket_file.c_str());
    socket_ = new_socket();
    if (!socket_.valid() || !bind_and_listen(socket_.get(), door_)) {
        state_ = State::Unusable;
        return;
    }
    socket_file_ = socket_file;
    state_ = State::Held;
}

std::vector<int> InstanceLock::descriptors() const {
    std::vector<int> fds;
    for (const io::FileHandle* held : {&socket_, &lock_file_}) {
        if (held->valid()) fds.push_back(held->get());
    }
    return fds;
}

InstanceLock::~InstanceLock() {
    // The socket file goes while the lock is still held: the next holder makes its own.
    if (!socket_file_.empty()) ::unlink(socket_file_.c_str());
    socket_.close();
    lock_file_.close();
}

}  // namespace settings
