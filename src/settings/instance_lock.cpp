#include "settings/instance_lock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>

namespace settings {

InstanceLock::InstanceLock(const std::filesystem::path& folder)
    : folder_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (!folder_.valid()) return;
    if (::flock(folder_.get(), LOCK_EX | LOCK_NB) == 0) {
        state_ = State::Held;
    } else {
        state_ = errno == EWOULDBLOCK ? State::Taken : State::Unusable;
        folder_.close();
    }
}

}  // namespace settings
