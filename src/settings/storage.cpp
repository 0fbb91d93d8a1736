#include "settings/storage.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/document.h"

namespace settings {

namespace {

constexpr std::string_view kFileName = "settings.json";

// Owns one open file descriptor.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~FileHandle() { reset(); }

    bool valid() const { return fd_ >= 0; }
    int get() const { return fd_; }

    // Closes now and reports whether the close succeeded (a failed close can mean lost data).
    bool close() {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
};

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
bool usable(const std::filesystem::path& path) {
    return !path.empty() && path.native().find('\0') == std::string::npos;
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return std::nullopt;
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Creates a new, empty file beside `target` with a name no other file has. The permission bits
// are 0666 reduced by the process's file-creation mask.
std::optional<std::pair<FileHandle, std::string>> create_temporary(const std::filesystem::path& target) {
    const std::string base = target.native() + ".tmp-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 16; ++attempt) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        std::string name = base + std::to_string(stamp) + "-" + std::to_string(attempt);
        FileHandle file(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file.valid()) return std::make_pair(std::move(file), std::move(name));
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

// Makes a completed rename durable; a failure here leaves the new document in place anyway.
void sync_directory(const std::filesystem::path& directory) {
    FileHandle dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
}

void replace_file(std::filesystem::path target, std::string_view text) {
    // A document that is a symbolic link is written where the link points.
    std::error_code error;
    if (std::filesystem::is_symlink(target, error)) {
        std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
        if (!error && usable(resolved)) target = std::move(resolved);
    }

    auto temporary = create_temporary(target);
    if (!temporary) return;
    auto& [file, name] = *temporary;
    RemoveOnFailure cleanup(name);

    // An existing document keeps its permission bits; a new one has those of the temporary file.
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(file.get(), existing.st_mode & 07777);
    }

    if (!write_all(file.get(), text)) return;
    if (::fsync(file.get()) != 0) return;
    if (!file.close()) return;
    if (::rename(name.c_str(), target.c_str()) != 0) return;
    cleanup.release();

    const std::filesystem::path directory = target.parent_path();
    sync_directory(directory.empty() ? std::filesystem::path(".") : directory);
}

}  // namespace

std::optional<std::filesystem::path> settings_path() {
    try {
        std::error_code error;
        const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error || !executable.has_parent_path()) return std::nullopt;
        return executable.parent_path() / kFileName;
    } catch (...) {
        return std::nullopt;
    }
}

Settings load_from(const std::filesystem::path& path) {
    try {
        if (!usable(path)) return Settings{};
        const std::optional<std::string> text = read_whole_file(path);
        if (!text) return Settings{};
        return read_document(*text).value_or(Settings{});
    } catch (...) {
        return Settings{};
    }
}

void save_to(const std::filesystem::path& path, const Settings& settings) {
    try {
        if (!usable(path)) return;
        replace_file(path, write_document(settings));
    } catch (...) {
        // A failed write is dropped: the state stays in memory and the next save tries again.
    }
}

Settings load() {
    const std::optional<std::filesystem::path> path = settings_path();
    return path ? load_from(*path) : Settings{};
}

void save(const Settings& settings) {
    if (const std::optional<std::filesystem::path> path = settings_path()) save_to(*path, settings);
}

}  // namespace settings
