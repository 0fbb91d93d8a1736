#pragma once

#include <filesystem>
#include <functional>

#include <sys/types.h>

namespace testing_support {

// The test machines run as root, which ignores permissions: cases about permissions run in a child
// process with the rights of the user "nobody". `body`'s result is the child's exit status; -1
// when the child could not run or did not exit, 120 when it could not take nobody's rights.
int as_nobody(const std::function<int()>& body);

// The same, without waiting: the child's pid (0 when it could not be made), for the caller to wait
// for.
pid_t as_nobody_in_child(const std::function<int()>& body);
// Whether the child processes can take nobody's rights: only root can. A build host that does not
// run as root (a package's build, say) skips the cases that need a user other than the file's owner.
bool can_take_nobodys_rights();

// Gives a file or folder to the user the child processes act as (a failed test when it cannot).
void give_to_nobody(const std::filesystem::path& path);

}  // namespace testing_support
