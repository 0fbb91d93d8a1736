/*
 * Runs a function in a forked child that has given up root's rights, so that file permissions
 * apply to it, and hands the child's exit status back to the caller.
 */
#include "as_nobody.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

pid_t as_nobody_in_child(const std::function<int()>& body) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) return 0;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = ::fork();
    if (child == 0) {
        // The groups go first: once the user id has changed, the process may no longer change
        // them.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)) {
            ::_exit(120);
        }
        ::_exit(body());
    }
    // A failed fork gives 0, the same as a missing user.
    return child < 0 ? 0 : child;
}

int as_nobody(const std::function<int()>& body) {
    const pid_t child = as_nobody_in_child(body);
    int status = 0;
    // A child ended by a signal has no exit status, so it also gives -1.
    if (child <= 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool can_take_nobodys_rights() { return ::geteuid() == 0 && ::getpwnam("nobody") != nullptr; }

void give_to_nobody(const std::filesystem::path& path) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
}

}  // namespace testing_support
