#pragma once

#include <cstdint>
#include <filesystem>

#include "settings/file_handle.h"

namespace settings {

// One running program per settings folder: an exclusive lock on the folder that holds
// settings.json, taken before the window opens and held until the object is destroyed (the system
// drops it when the process ends, however it ends). The lock is taken on the folder itself, so no
// file is added beside the document and a read-only folder can still be locked.
class InstanceLock {
public:
    enum class State : std::uint8_t {
        Held,      // this program holds the lock
        Taken,     // another program holds it
        Unusable,  // the folder cannot be opened or locked: the program runs without the lock
    };

    explicit InstanceLock(const std::filesystem::path& folder);

    State state() const { return state_; }

private:
    FileHandle folder_;
    State state_ = State::Unusable;
};

}  // namespace settings
