#include "settings/resolved_path.h"

#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace settings {

namespace {

namespace fs = std::filesystem;

// As many links as the system follows in one path before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

// The names still to walk, the next one last.
using Pending = std::vector<fs::path>;

void push_parts(Pending& pending, const fs::path& path) {
    std::vector<fs::path> parts;
    for (const fs::path& part : path.relative_path()) parts.push_back(part);
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

bool is_link(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

std::optional<fs::path> resolve_links(const fs::path& path) {
    std::error_code error;
    const fs::path start = fs::absolute(path, error);
    if (error) return std::nullopt;

    Pending pending;
    push_parts(pending, start);
    fs::path resolved = start.root_path();
    int links = 0;
    while (!pending.empty()) {
        const fs::path part = std::move(pending.back());
        pending.pop_back();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            resolved = resolved.parent_path();
            continue;
        }
        fs::path next = resolved / part;
        if (!is_link(next)) {
            resolved = std::move(next);
            continue;
        }
        if (++links > kMaxLinks) return std::nullopt;
        const fs::path target = fs::read_symlink(next, error);
        if (error) return std::nullopt;
        if (target.is_absolute()) resolved = target.root_path();
        push_parts(pending, target);
    }
    return resolved;
}

}  // namespace settings
