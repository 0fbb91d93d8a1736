#include "settings/instance_lock.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>

#include <sys/socket.h>
#include <sys/un.h>

#include <fmt/format.h>
#include <nettle/sha2.h>

#include "settings/resolved_path.h"

namespace settings {

namespace {

namespace fs = std::filesystem;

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

// The abstract address of `name`: a NUL byte, then the name, without a terminating NUL.
std::pair<sockaddr_un, socklen_t> abstract_address(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    name.copy(address.sun_path + 1, sizeof address.sun_path - 1);
    return {address, static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())};
}

// Gives the socket `fd` the name and listens on it; errno tells why not.
InstanceLock::State claim(int fd, const std::string& name) {
    const auto [address, length] = abstract_address(name);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        return errno == EADDRINUSE ? InstanceLock::State::Taken : InstanceLock::State::Unusable;
    }
    if (::listen(fd, 8) != 0) return InstanceLock::State::Unusable;
    return InstanceLock::State::Held;
}

}  // namespace

std::string InstanceLock::name_for(const fs::path& document) {
    return "vesperly/" + sha256_hex(final_path(document).native());
}

InstanceLock::InstanceLock(const fs::path& document)
    : socket_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
    try {
        if (socket_.valid()) state_ = claim(socket_.get(), name_for(document));
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
    }
    if (state_ == State::Unusable) error_ = errno;
    if (state_ != State::Held) socket_.close();
}

}  // namespace settings
