// How one run of the program hands over to the next in the same process: the state in a sealed
// memory file only the program makes, and the quit signals held back across the exec.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "launch/quit_signals.h"
#include "launch/relaunch.h"

namespace {

// Runs `body` in a child process (signals and their handlers stay the child's); its exit status.
template <typename Body>
int in_child(Body body) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

io::FileHandle memory_file(const char* name, const std::string& text, int seals) {
    io::FileHandle fd(::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING));
    EXPECT_EQ(::write(fd.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
    if (seals != 0) {
        EXPECT_EQ(::fcntl(fd.get(), F_ADD_SEALS, seals), 0);
    }
    return fd;
}

TEST(HandOverFile, OnlyAMemoryFileTheProgramSealedIsRead) {
    const std::string text = "{\"handed\": true}";
    const io::FileHandle sealed = launch::seal_hand_over(text);
    ASSERT_TRUE(sealed.valid());
    EXPECT_EQ(launch::read_sealed_hand_over(sealed.get(), 1024), text);
    EXPECT_EQ(launch::read_sealed_hand_over(sealed.get(), 1024), text) << "read from its start, whatever its offset";
    EXPECT_EQ(::write(sealed.get(), "x", 1), -1) << "nothing can change it";
    EXPECT_EQ(launch::read_sealed_hand_over(sealed.get(), text.size() - 1), std::nullopt) << "beyond the size given";

    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    std::FILE* file = std::tmpfile();
    std::fputs(text.c_str(), file);
    std::fflush(file);
    const int all = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
    const io::FileHandle unsealed = memory_file("vesperly-hand-over", text, 0);
    const io::FileHandle still_writable = memory_file("vesperly-hand-over", text, F_SEAL_SHRINK | F_SEAL_GROW);
    const io::FileHandle another_name = memory_file("hand-over", text, all);
    const struct {
        const char* what;
        int fd;
    } others[] = {{"standard input", 0}, {"a pipe", pipe_ends[0]},        {"a file", ::fileno(file)},
                  {"unsealed", unsealed.get()}, {"still writable", still_writable.get()},
                  {"another program's", another_name.get()}, {"closed", 999}};
    for (const auto& other : others) {
        EXPECT_EQ(launch::read_sealed_hand_over(other.fd, 1024), std::nullopt) << other.what;
        if (other.fd != 999) {
            EXPECT_GE(::fcntl(other.fd, F_GETFD), 0) << other.what << ": left open";
        }
    }
    std::fclose(file);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
}

// A quit signal that came while the earlier run handed over (held back on the thread that executes
// the program anew, or taken by the earlier run's handler on another thread) ends the next run.
TEST(QuitSignals, ASignalThatCameDuringTheHandOverIsHeardByTheNextRun) {
    EXPECT_EQ(in_child([] {
                  const sigset_t quit = launch::QuitSignals::signal_set();
                  ::pthread_sigmask(SIG_BLOCK, &quit, nullptr);
                  ::kill(::getpid(), SIGTERM);  // pending, as across the exec
                  launch::QuitSignals next(-1);
                  return next.take() ? 0 : 1;
              }),
              0);
    EXPECT_EQ(in_child([] {
                  const int earlier = ::eventfd(0, EFD_NONBLOCK);
                  const std::uint64_t one = 1;
                  if (::write(earlier, &one, sizeof one) != sizeof one) return 2;  // the earlier handler's
                  launch::QuitSignals next(earlier);
                  return next.fd() == earlier && next.take() && !next.take() ? 0 : 1;
              }),
              0);
    EXPECT_EQ(in_child([] {
                  int pipe_ends[2];
                  if (::pipe(pipe_ends) != 0) return 2;
                  launch::QuitSignals next(pipe_ends[0]);  // not an eventfd: not taken
                  ::kill(::getpid(), SIGHUP);
                  return next.fd() != pipe_ends[0] && next.take() && ::fcntl(pipe_ends[0], F_GETFD) >= 0 ? 0 : 1;
              }),
              0);
}

}  // namespace
