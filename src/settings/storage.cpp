#include "settings/storage.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "settings/document.h"
#include "settings/file_handle.h"

namespace settings {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFileName = "settings.json";
// Temporary files of a save are named "<document>.tmp-<pid>-<stamp>-<attempt>".
constexpr std::string_view kTemporaryMark = ".tmp-";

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

// Where the document's bytes live: a document that is a symbolic link is written where it points.
fs::path write_target(const fs::path& path) {
    std::error_code error;
    if (fs::is_symlink(path, error)) {
        fs::path resolved = fs::weakly_canonical(path, error);
        if (!error && usable(resolved)) return resolved;
    }
    return path;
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

// Removes the temporary files a save that died left beside the document; only regular files are
// removed, and nothing else in the folder is touched.
void remove_stale_temporaries(const fs::path& document) {
    const fs::path target = write_target(document);
    const std::string prefix = target.filename().native() + std::string(kTemporaryMark);
    std::error_code error;
    for (fs::directory_iterator it(folder_of(target), error), end; !error && it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        std::error_code ignored;
        if (entry.path().filename().native().starts_with(prefix) &&
            entry.symlink_status(ignored).type() == fs::file_type::regular) {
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
    for (int attempt = 0; attempt < 16; ++attempt) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        std::string name = base + std::to_string(stamp) + "-" + std::to_string(attempt);
        FileHandle file(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file.valid()) return std::make_pair(std::move(file), std::move(name));
        if (errno != EEXIST) return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

// Overwrites an existing regular file with the text: the way left when its folder does not let a
// new file be made. The old bytes are overwritten before the file is cut to the new length, so a
// write that fails at once leaves the old document whole.
std::optional<std::string> write_in_place(const fs::path& target, std::string_view text) {
    FileHandle file(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!file.valid() || ::fstat(file.get(), &info) != 0) return failure("cannot open it for writing");
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
    if (!write_all(file.get(), text)) return failure("cannot write it");
    if (::ftruncate(file.get(), static_cast<off_t>(text.size())) != 0) return failure("cannot cut it to length");
    ::fsync(file.get());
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

std::optional<fs::path> settings_path() {
    try {
        std::error_code error;
        const fs::path executable = fs::read_symlink("/proc/self/exe", error);
        if (error || !executable.has_parent_path()) return std::nullopt;
        return executable.parent_path() / kFileName;
    } catch (...) {
        return std::nullopt;
    }
}

Loaded load_from(const fs::path& path) {
    try {
        if (!usable(path)) return {};
        remove_stale_temporaries(path);
        FileText file = read_regular_file(path);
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
