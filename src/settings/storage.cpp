#include "settings/storage.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "io/file_handle.h"
#include "settings/document.h"
#include "settings/resolved_path.h"

namespace settings {

namespace {

namespace fs = std::filesystem;
using io::FileHandle;

constexpr std::string_view kFileName = "settings.json";
// Temporary files of a save are named "<document>.tmp-<pid>-<stamp>-<attempt>", with an attempt
// below kAttempts.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::uint64_t kAttempts = 16;

// Removes a file on destruction unless released: the temporary file of a failed save.
class RemoveOnFailure {
public:
    explicit RemoveOnFailure(std::string path) : path_(std::move(path)) {}
    RemoveOnFailure(const RemoveOnFailure&) = delete;
    RemoveOnFailure& operator=(const RemoveOnFailure&) = delete;
    ~RemoveOnFailure() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    void release() { path_.clear(); }

private:
    std::string path_;
};

// A path the system calls can take: a NUL byte would silently cut it short.
bool usable(const fs::path& path) { return !path.empty() && path.native().find('\0') == std::string::npos; }

fs::path folder_of(const fs::path& path) {
    const fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Where the document's bytes live: a document that is a symbolic link is written where it finally
// points (a dangling link to the name it points at). Links that go round in a loop are left as
// they are: nothing can be read or written through them.
fs::path write_target(const fs::path& path) {
    std::optional<fs::path> resolved = resolve_links(path);
    return resolved && usable(*resolved) ? std::move(*resolved) : path;
}

bool is_folder(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

struct FileText {
    Found found = Found::Nothing;
    std::string text;
};

// The whole text of a regular file. Anything else (a FIFO, a device, a directory) is not opened
// for long and never read: the open does not wait for a FIFO's writer.
FileText read_regular_file(const fs::path& path) {
    FileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) {
        switch (errno) {
            case ENOENT:
            case ENOTDIR: return {Found::Nothing, {}};
            case ELOOP:
            case ENXIO: return {Found::NotAFile, {}};
            default: return {Found::Unreadable, {}};
        }
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return {Found::Unreadable, {}};
    if (!S_ISREG(info.st_mode)) return {Found::NotAFile, {}};
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxDocumentSize) return {Found::Rejected, {}};

    FileText result{Found::Document, {}};
    result.text.reserve(static_cast<std::size_t>(info.st_size) + kReadSlack);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return {Found::Unreadable, {}};
        }
        if (got == 0) return result;
        // A file that grows while it is read is judged by what it holds by then.
        if (result.text.size() + static_cast<std::size_t>(got) > kMaxDocumentSize) return {Found::Rejected, {}};
        result.text.append(buffer, static_cast<std::size_t>(got));
    }
}

// A decimal number as std::to_string writes it: digits only, no leading zero.
std::optional<std::uint64_t> plain_number(std::string_view text) {
    if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The process that made `name`, when it is the name of a temporary file that a save of `target`
// makes: "<target>.tmp-<pid>-<stamp>-<attempt>", with the numbers it writes.
std::optional<pid_t> temporary_owner(std::string_view name, std::string_view target) {
    if (!name.starts_with(target) || !name.substr(target.size()).starts_with(kTemporaryMark)) return std::nullopt;
    std::string_view rest = name.substr(target.size() + kTemporaryMark.size());
    std::optional<std::uint64_t> numbers[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dash = i < 2 ? rest.find('-') : rest.size();
        if (dash == std::string_view::npos) return std::nullopt;
        numbers[i] = plain_number(rest.substr(0, dash));
        if (!numbers[i]) return std::nullopt;
        rest.remove_prefix(std::min(dash + 1, rest.size()));
    }
    const std::uint64_t pid = *numbers[0];
    if (pid == 0 || pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max()) || *numbers[2] >= kAttempts) {
        return std::nullopt;
    }
    return static_cast<pid_t>(pid);
}

// Whether a save of process `pid` may still be writing. Start-up comes before this program's first
// save, so a file with its own process number was left by an earlier program that had the same one.
bool still_running(pid_t pid) { return pid != ::getpid() && (::kill(pid, 0) == 0 || errno == EPERM); }

// Removes the temporary files a save that died left beside the document's final target: regular
// files with exactly the names a save gives them, whose process has ended. Nothing else in the
// folder is touched, whatever its name.
void remove_stale_temporaries(const fs::path& document) {
    const fs::path target = write_target(document);
    const std::string target_name = target.filename().native();
    std::error_code error;
    for (fs::directory_iterator it(folder_of(target), error), end; !error && it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        const std::optional<pid_t> owner = temporary_owner(entry.path().filename().native(), target_name);
        std::error_code ignored;
        if (owner && !still_running(*owner) && entry.symlink_status(ignored).type() == fs::file_type::regular) {
            fs::remove(entry.path(), ignored);
        }
    }
}

// What went wrong in a step of a save, with the system's reason.
std::string failure(std::string_view step) { return fmt::format("{}: {}", step, std::strerror(errno)); }

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes completed renames and new names in a folder durable; a failure here leaves them in place
// anyway.
void sync_folder(const fs::path& folder) {
    FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
}

// Creates a new, empty file beside `target` with a name no other file has. The permission bits
// are 0666 reduced by the process's file-creation mask. On failure, errno tells why.
std::optional<std::pair<FileHandle, std::string>> create_temporary(const fs::path& target) {
    const std::string base = target.native() + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-";
    for (std::uint64_t attempt = 0; attempt < kAttempts; ++attempt) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        std::string name = base + std::to_string(stamp) + "-" + std::to_string(attempt);
        FileHandle file(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file.valid()) return std::make_pair(std::move(file), std::move(name));
        if (errno != EEXIST) return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

bool write_all_at(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return true;
}

enum class Reserved : std::uint8_t { Yes, No, Unsupported };

// Reserves the disk space for the first `length` bytes of the file without changing its size:
// writing them afterwards cannot run out of space.
Reserved reserve(int fd, std::size_t length) {
    for (;;) {
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0) return Reserved::Yes;
        if (errno == EINTR) continue;
        return errno == EOPNOTSUPP || errno == ENOSYS ? Reserved::Unsupported : Reserved::No;
    }
}

// Where the file system cannot reserve space: the new text is first written past the old end and
// made durable, so that the blocks it will cover are taken before any old byte is overwritten.
bool stage_past_end(int fd, std::string_view text, off_t old_size) {
    return write_all_at(fd, text, old_size) && ::fsync(fd) == 0;
}

// Gives the file back its old size after a failed attempt that grew it; the old bytes are whole.
void restore_size(int fd, off_t old_size) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size <= old_size) return;
    if (::ftruncate(fd, old_size) != 0) {
        // The old bytes are whole all the same; only the staged copy past them stays.
    }
}

// Overwrites an existing regular file with the text: the way left when its folder does not let a
// new file be made. No old byte is overwritten before the space for the new text is known to be
// there, and the file is cut to the new length only once the new text is on disk: on a full disk,
// or after any other failure before the overwrite, the old document is whole.
std::optional<std::string> write_in_place(const fs::path& target, std::string_view text) {
    FileHandle file(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!file.valid() || ::fstat(file.get(), &info) != 0) return failure("cannot open it for writing");
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
    if (text.empty()) return std::nullopt;
    const int fd = file.get();
    const off_t old_size = info.st_size;
    const Reserved reserved = reserve(fd, text.size());
    if (reserved == Reserved::No || (reserved == Reserved::Unsupported && !stage_past_end(fd, text, old_size))) {
        std::string why = failure("cannot make room for it");
        restore_size(fd, old_size);
        return why;
    }
    if (!write_all_at(fd, text, 0) || ::fsync(fd) != 0) return failure("cannot write it");
    if (::ftruncate(fd, static_cast<off_t>(text.size())) != 0) return failure("cannot cut it to length");
    ::fsync(fd);
    file.close();
    return std::nullopt;
}

// Nothing when the document was replaced; otherwise why not.
std::optional<std::string> replace_file(const fs::path& target, std::string_view text) {
    // An existing file is replaced only if it is a regular file the user may write; it keeps its
    // permission bits. A new file gets those of the temporary file.
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) return "it is not a regular file";
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return failure("cannot write it");

    auto temporary = create_temporary(target);
    if (!temporary) {
        if (exists && (errno == EACCES || errno == EPERM)) return write_in_place(target, text);
        return failure("cannot create a file beside it");
    }
    auto& [file, name] = *temporary;
    RemoveOnFailure cleanup(name);
    if (exists) ::fchmod(file.get(), existing.st_mode & 07777);

    if (!write_all(file.get(), text)) return failure("cannot write it");
    if (::fsync(file.get()) != 0 || !file.close()) return failure("cannot put it on the disk");
    if (::rename(name.c_str(), target.c_str()) != 0) return failure("cannot put the new file in its place");
    cleanup.release();
    sync_folder(folder_of(target));
    return std::nullopt;
}

// Copies the bytes of a rejected document to the first free name among "settings.rejected.json",
// "settings.rejected.1.json", ... in `folder`, with the document's permission bits. True when the
// copy is made, or when there is no document left to copy.
bool keep_rejected_copy(const fs::path& document, const fs::path& folder) {
    FileHandle source(::open(document.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!source.valid()) return errno == ENOENT;
    struct stat info {};
    if (::fstat(source.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;

    for (int number = 0; number < 1000; ++number) {
        const std::string copy =
            (folder / (number == 0 ? std::string("settings.rejected.json")
                                   : fmt::format("settings.rejected.{}.json", number)))
                .native();
        FileHandle file(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0666));
        if (!file.valid()) {
            if (errno == EEXIST) continue;
            return false;
        }
        // A copy cut short is not kept: it would pass for the whole document.
        RemoveOnFailure cleanup(copy);
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(source.get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return false;
            if (got == 0) break;
            if (!write_all(file.get(), std::string_view(buffer, static_cast<std::size_t>(got)))) return false;
        }
        if (::fsync(file.get()) != 0 || !file.close()) return false;
        cleanup.release();
        sync_folder(folder);
        return true;
    }
    return false;
}

}  // namespace

namespace {

// An absolute path from an environment variable; nullopt when it is unset, empty or relative.
std::optional<fs::path> absolute_folder(const char* value) {
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return fs::path(value);
}

std::optional<fs::path> xdg_folder(const char* variable, const char* home, const char* fallback) {
    if (std::optional<fs::path> folder = absolute_folder(variable)) return folder;
    if (std::optional<fs::path> user = absolute_folder(home)) return *user / fallback;
    return std::nullopt;
}

bool installed_for_the_system(const fs::path& executable) {
    const auto first = executable.begin();
    return executable.is_absolute() && std::distance(first, executable.end()) > 2 && *std::next(first) == "usr";
}

}  // namespace

std::optional<Places> places_for(const fs::path& executable, const char* config_home, const char* data_home,
                                 const char* home) {
    if (installed_for_the_system(executable)) {
        const std::optional<fs::path> config = xdg_folder(config_home, home, ".config");
        const std::optional<fs::path> data = xdg_folder(data_home, home, ".local/share");
        if (!config || !data) return std::nullopt;
        return Places{*config / "vesperly" / kFileName, *data / "vesperly" / "history.sqlite", true};
    }
    if (!executable.has_parent_path()) return std::nullopt;
    const fs::path folder = executable.parent_path();
    return Places{folder / kFileName, folder / "history.sqlite", false};
}

std::optional<Places> places() {
    try {
        std::error_code error;
        const fs::path executable = fs::read_symlink("/proc/self/exe", error);
        if (error) return std::nullopt;
        return places_for(executable, std::getenv("XDG_CONFIG_HOME"), std::getenv("XDG_DATA_HOME"),
                          std::getenv("HOME"));
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> make_folders(const Places& places) {
    if (!places.in_user_folders) return std::nullopt;
    try {
        for (const fs::path& file : {places.settings, places.history}) {
            // Each missing folder on the way is made, the outer ones first.
            std::vector<fs::path> missing;
            for (fs::path folder = file.parent_path(); !folder.empty() && folder != folder.root_path();
                 folder = folder.parent_path()) {
                struct stat info {};
                if (::stat(folder.c_str(), &info) == 0) break;
                missing.push_back(folder);
            }
            for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
                if (::mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST) {
                    return fmt::format("cannot make {}: {}", folder->string(), std::strerror(errno));
                }
            }
        }
    } catch (const std::exception& error) {
        return error.what();
    }
    return std::nullopt;
}

std::optional<fs::path> settings_path() {
    std::optional<Places> found = places();
    if (!found) return std::nullopt;
    return std::move(found->settings);
}

Loaded load_from(const fs::path& path) {
    try {
        if (!usable(path)) return {};
        remove_stale_temporaries(path);
        FileText file = read_regular_file(path);
        if (file.found == Found::Nothing && !is_folder(folder_of(write_target(path)))) {
            return {Settings{}, Found::Unreachable};
        }
        if (file.found != Found::Document) return {Settings{}, file.found};
        std::optional<Settings> read = read_document(std::move(file.text));
        if (!read) return {Settings{}, Found::Rejected};
        return {std::move(*read), Found::Document};
    } catch (...) {
        // Out of memory while reading: nothing is known about the file, so it is left alone.
        return {Settings{}, Found::Unreadable};
    }
}

Saver::Saver(std::optional<fs::path> path, Found found) : path_(std::move(path)), found_(found) {}

std::optional<std::string> Saver::save(const Settings& settings) {
    try {
        if (!path_ || !usable(*path_)) return std::nullopt;
        if (found_ == Found::Unreadable) return "it could not be read at start-up, so it is left alone";
        if (found_ == Found::NotAFile) return "it is not a regular file, so it is left alone";
        if (found_ == Found::Unreachable) return "the folder its link points into does not exist, so nothing is written";
        const std::string text = write_document(settings);
        const fs::path target = write_target(*path_);
        if (found_ == Found::Rejected) {
            if (!keep_rejected_copy(target, folder_of(*path_))) {
                return failure("cannot keep a copy of the rejected document before replacing it");
            }
            found_ = Found::Document;
        }
        return replace_file(target, text);
    } catch (const std::exception& error) {
        // A failed write is dropped: the state stays in memory and the next save tries again.
        return error.what();
    } catch (...) {
        return "an unknown failure";
    }
}

}  // namespace settings
