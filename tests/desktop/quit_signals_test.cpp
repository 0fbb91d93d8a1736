/*
 * Sends the process real signals and checks that QuitSignals turns each into a readable descriptor
 * and a single quit to take, while a program started meanwhile still dies of SIGTERM.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "launch/quit_signals.h"

namespace {

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    // Waits up to one second; a timeout (0) and an error (-1) both count as not readable.
    return ::poll(&p, 1, 1000) == 1;
}

TEST(QuitSignals, TermHangUpAndInterruptAreHeardInsteadOfEndingTheProcess) {
    launch::QuitSignals signals;
    ASSERT_GE(signals.fd(), 0);
    EXPECT_FALSE(signals.take());
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        ASSERT_EQ(::kill(::getpid(), signal), 0);
        ASSERT_TRUE(readable(signals.fd())) << signal;
        EXPECT_TRUE(signals.take());
        EXPECT_FALSE(signals.take()) << "one signal is one quit";
    }
}

TEST(QuitSignals, ProgramsStartedMeanwhileKeepTheDefault) {
    launch::QuitSignals signals;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execl("/bin/sleep", "sleep", "10", nullptr);
        ::_exit(127);
    }
    ::usleep(100'000);
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A failed exec would exit with 127, which WIFSIGNALED tells apart from death by the signal.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_FALSE(signals.take());
}

}  // namespace
