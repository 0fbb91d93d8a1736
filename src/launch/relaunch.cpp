#include "launch/relaunch.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "io/descriptors.h"
#include "launch/arguments.h"
#include "launch/quit_signals.h"

namespace launch {

namespace {

constexpr const char* kMemoryFileName = "vesperly-hand-over";
constexpr int kSeals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

// The memory file's name as the system shows it.
bool named_ours(int fd) {
    return io::descriptor_target(fd) == std::string("/memfd:") + kMemoryFileName + " (deleted)";
}

// The name the program was started by, as the system keeps it.
std::string program_name() {
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string first;
    std::getline(cmdline, first, '\0');
    return first.empty() ? std::string("vesperly") : first;
}

void inherit(std::span<const int> fds, bool on) {
    for (const int fd : fds) ::fcntl(fd, F_SETFD, on ? 0 : FD_CLOEXEC);
}

// Every descriptor past standard error that would survive the exec but is not one of `kept`
// (whatever the process was given or a library left open), marked to close with it.
std::vector<int> close_on_exec_but(std::span<const int> kept) {
    std::vector<int> marked;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int fd = -1;
        const std::string name = entry.path().filename().string();
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc() || fd <= 2) continue;
        if (std::find(kept.begin(), kept.end(), fd) != kept.end()) continue;
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags < 0 || (flags & FD_CLOEXEC) != 0) continue;
        if (::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) == 0) marked.push_back(fd);
    }
    return marked;
}

}  // namespace

io::FileHandle seal_hand_over(std::string_view text) {
    io::FileHandle fd(::memfd_create(kMemoryFileName, MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.valid() || !io::write_all(fd.get(), text) || ::fcntl(fd.get(), F_ADD_SEALS, kSeals) != 0) return {};
    return fd;
}

std::optional<std::string> read_sealed_hand_over(int fd, std::size_t max) {
    const int seals = ::fcntl(fd, F_GET_SEALS);
    if (seals < 0 || (seals & kSeals) != kSeals || !named_ours(fd)) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::size_t>(info.st_size) > max) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        done += static_cast<std::size_t>(got);
    }
    return text;
}

std::string execute_anew(std::span<const int> fds) {
    std::string handed(kHandOverOption);
    for (std::size_t i = 0; i < fds.size(); ++i) handed += (i > 0 ? "," : "") + std::to_string(fds[i]);
    std::string name = program_name();
    std::string background = "--background";
    char* const argv[] = {name.data(), background.data(), handed.data(), nullptr};

    // A quit signal that comes from here on waits for the new run: it stays pending across the
    // exec, held back on this thread, which the new run is. One another thread takes meanwhile
    // goes to the quit signals' descriptor, which goes along.
    const sigset_t quit = QuitSignals::signal_set();
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &quit, &before);
    std::fflush(nullptr);
    const std::vector<int> marked = close_on_exec_but(fds);
    inherit(fds, true);
    ::execv("/proc/self/exe", argv);
    const int error = errno;
    inherit(fds, false);
    inherit(marked, true);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return std::strerror(error);
}

}  // namespace launch
