/*
 * Exports the history by writing it under a hidden temporary name in the target folder and giving
 * it its real name only when it is complete. export_csv() drives this: rows are gathered into
 * chunks and written, the file is synced and closed, and publish() then looks for a free name.
 * Until that succeeds, a guard object removes the temporary file on every way out by exception.
 * Failed system calls reach the caller as ExportError through fail(), which reads errno and so
 * must directly follow the failed call. The remaining functions choose the folder and spell its
 * address.
 */
#include "history/csv_export.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include "history/csv.h"
#include "i18n/text.h"
#include "io/descriptors.h"
#include "io/file_handle.h"

namespace history {

namespace {

namespace fs = std::filesystem;
using io::FileHandle;

constexpr std::size_t kFlushAt = 64 * 1024;

bool is_folder(const fs::path& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Where a program of this name is found along the PATH of `environment`.
std::optional<fs::path> find_program(const Environment& environment, std::string_view name) {
    const std::string path = environment.get("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    std::size_t start = 0;
    while (start <= path.size()) {
        // Without a further colon find() gives npos, and the minimum makes the end of the string
        // the end of the last entry.
        const std::size_t end = std::min(path.find(':', start), path.size());
        const fs::path candidate = fs::path(path.substr(start, end - start)) / name;
        // Empty entries are passed over: in "/a::/b" the second has start and end both at 3.
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// What a program printed on its standard output, its stderr and stdin on /dev/null; nullopt when
// it could not be run or did not exit with status 0.
std::optional<std::string> output_of(const Environment& environment, const fs::path& program, const char* argument) {
    int pipe_fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy made on its standard output
    // does not carry the flag and stays open.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
    FileHandle read_end(pipe_fds[0]);
    FileHandle write_end(pipe_fds[1]);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, write_end.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument), nullptr};
    std::vector<char*> envp = environment.pointers();
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, the read below would never see the end of the output.
    write_end.close();
    if (spawned != 0) return std::nullopt;

    std::string out;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = ::read(read_end.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        // Stops at the end, at an error, or once more than 64 KiB are held.
        if (got <= 0 || out.size() > 65536) break;
        out.append(buffer.data(), static_cast<std::size_t>(got));
    }
    // Closed before the wait, so that a child still printing fails in its write instead of
    // blocking on a full pipe.
    read_end.close();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

std::optional<fs::path> home_folder(const Environment& environment) {
    if (const std::optional<std::string> home = environment.get("HOME"); home && is_folder(*home)) return fs::path(*home);
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with `found` null, so both are tested. The strings of the
    // entry lie in `buffer`, and the path returned is a copy.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        is_folder(found->pw_dir)) {
        return fs::path(found->pw_dir);
    }
    return std::nullopt;
}


// Removes a file on destruction unless released: the unfinished export.
class RemoveUnlessKept {
public:
    explicit RemoveUnlessKept(fs::path path) : path_(std::move(path)) {}
    RemoveUnlessKept(const RemoveUnlessKept&) = delete;
    RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;
    ~RemoveUnlessKept() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    // An empty path is the mark that nothing is to be removed.
    void keep() { path_.clear(); }

private:
    fs::path path_;
};

// `what` is a text marked with N_ whose placeholders {path} and {reason} take the path and the
// system's reason.
[[noreturn]] void fail(const char* what, const fs::path& path) {
    // Saved first, since building the strings below may change errno.
    const int error = errno;
    throw ExportError(what, path.string(), std::strerror(error));
}

// Writes the CSV to `file`, which is open and empty.
void write_rows(Store& store, int fd, const fs::path& file) {
    std::string chunk;
    // The extra room lets the row that crosses the flush mark usually fit without a new
    // allocation.
    chunk.reserve(kFlushAt + 512);
    append_csv_header(chunk);
    bool ok = true;
    store.each_row([&](const PhaseRow& row) {
        // The callback cannot end the walk, so after a failed write the remaining rows go by
        // unused.
        if (!ok) return;
        append_csv_row(chunk, row);
        if (chunk.size() >= kFlushAt) {
            ok = io::write_all(fd, chunk);
            chunk.clear();
        }
    });
    // Writes what is left below the flush mark; for an empty history that is the header alone.
    if (!ok || !io::write_all(fd, chunk)) fail(N_("Could not write {path}: {reason}"), file);
}

// Gives the finished file its name without replacing anything; returns the name taken.
fs::path publish(const fs::path& temporary, const fs::path& folder, Day today) {
    for (int copy = 1; copy < 1000; ++copy) {
        const fs::path target = folder / export_name(today, copy);
        // The test for an existing file and the rename are one step, so a file that another
        // program creates in between is not overwritten.
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
        if (errno == EEXIST) continue;
        // These two errors mean that the flag or the call is not supported; any other is final.
        if (errno != EINVAL && errno != ENOSYS) fail(N_("Could not name {path}: {reason}"), target);
        // A file system without the exclusive rename: a new link is exclusive too.
        if (::link(temporary.c_str(), target.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return target;
        }
        // The name is taken here too: go on to the next number.
        if (errno != EEXIST) fail(N_("Could not name {path}: {reason}"), target);
    }
    throw ExportError(N_("Could not export: {path} holds too many exports of today"), folder.string(), "");
}

}  // namespace

// The base class is built before the members, so the text is filled in before `path` and `reason`
// are moved from. `message` is kept as a bare pointer and must outlive the error, as a string
// literal does.
ExportError::ExportError(const char* message, std::string path, std::string reason)
    : std::runtime_error(fmt::format(fmt::runtime(message), fmt::arg("path", path), fmt::arg("reason", reason))),
      message_(message),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

std::optional<fs::path> documents_folder(const Environment& environment) {
    if (const std::optional<fs::path> program = find_program(environment, "xdg-user-dir")) {
        if (std::optional<std::string> out = output_of(environment, *program, "DOCUMENTS")) {
            while (!out->empty() && (out->back() == '\n' || out->back() == '\r')) out->pop_back();
            if (is_folder(*out)) return fs::path(*out);
        }
    }
    return home_folder(environment);
}

std::string export_name(Day today, int copy) {
    if (copy <= 1) return fmt::format("vesperly-history-{}.csv", date_text(today));
    return fmt::format("vesperly-history-{} ({}).csv", date_text(today), copy);
}

fs::path export_csv(Store& store, const fs::path& folder, Day today) {
    // In the same folder as the final name, because neither a rename nor a link can cross file
    // systems. The process id keeps two running programs off each other's file.
    const fs::path temporary = folder / fmt::format(".{}.part-{}", export_name(today, 1), ::getpid());
    // O_TRUNC empties a leftover of the same name, and O_NOFOLLOW makes the open fail if the name
    // is a symbolic link.
    FileHandle file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid()) fail(N_("Could not write in {path}: {reason}"), folder);
    // Made only after the open succeeded, and it covers everything from here to keep().
    RemoveUnlessKept cleanup(temporary);
    try {
        write_rows(store, file.get(), temporary);
    } catch (const sqlite::Error& error) {
        throw ExportError(N_("Could not read the history: {reason}"), "", error.what());
    }
    // Both come before the naming, so that a late write error is met while the file still has its
    // temporary name.
    if (::fsync(file.get()) != 0 || !file.close()) fail(N_("Could not write {path}: {reason}"), temporary);
    const fs::path written = publish(temporary, folder, today);
    // The temporary name is gone by now; had publish() thrown, the guard would still remove it.
    cleanup.keep();
    return written;
}

std::string folder_address(const fs::path& folder) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    std::error_code error;
    fs::path full = fs::absolute(folder, error);
    if (error) full = folder;
    const std::string path = full.lexically_normal().native();
    for (const char ch : path) {
        // As a signed char, a byte above 127 would be negative and give a wrong index into kHex.
        // The two bytes of "é" become %C3%A9, and a space becomes %20.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            address.push_back(ch);
        } else {
            address.push_back('%');
            address.push_back(kHex[c >> 4]);
            address.push_back(kHex[c & 0x0F]);
        }
    }
    return address;
}

}  // namespace history
