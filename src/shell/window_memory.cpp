/*
 * Compares the files mapped into the process at two moments and gives back pages of those that
 * came in between. The constructor records file names, and release() walks the mappings again,
 * skipping recorded names and whatever is writable or already written to. Both use one reader of
 * the kernel's listing, which gathers the lines of a mapping before passing it on. The object
 * therefore has to be constructed before the libraries in question are loaded.
 */
#include "shell/window_memory.h"

#include <sys/mman.h>

#include <cctype>
#include <cstdint>
#include <utility>
#include <fstream>
#include <sstream>

namespace shell {

namespace {

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::string permissions;
    std::string file;
    bool copied = false;  // some page was written (relocations): not the file's any more
};

// Reads a line such as "1000-3000 r-xp 0 08:01 42 /lib/x.so" into start 0x1000, end 0x3000, the
// permissions and the file. The file stays empty for an anonymous mapping. On false, m may be
// partly filled and is not to be used.
bool header(const std::string& line, Mapping& m) {
    std::istringstream fields(line);
    std::string range, offset, device, inode;
    if (!(fields >> range >> m.permissions >> offset >> device >> inode)) return false;
    const std::size_t dash = range.find('-');
    // Attribute lines can begin with a hex digit too, as "Anonymous:" does; a colon in the first
    // field tells them from an address range.
    if (dash == std::string::npos || range.find(':') != std::string::npos) return false;
    std::getline(fields >> std::ws, m.file);
    m.start = std::stoull(range.substr(0, dash), nullptr, 16);
    m.end = std::stoull(range.substr(dash + 1), nullptr, 16);
    return true;
}

// The mappings of files in this process, from /proc/self/smaps.
template <class Visit>
void each_file_mapping(Visit&& visit) {
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    Mapping current;
    bool have = false;
    // A mapping is visited only when the next header or the end of the listing is reached, because
    // its "Anonymous:" line follows its header. Names not starting with '/', such as "[heap]", are
    // dropped.
    const auto flush = [&] {
        if (have && !current.file.empty() && current.file.front() == '/') visit(current);
        have = false;
    };
    while (std::getline(maps, line)) {
        Mapping m;
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line.front())) && header(line, m)) {
            flush();
            current = std::move(m);
            have = true;
        } else if (have && line.rfind("Anonymous:", 0) == 0) {
            current.copied = std::stoul(line.substr(10)) > 0;
        }
    }
    flush();
}

}  // namespace

WindowMemory::WindowMemory() {
    each_file_mapping([this](const Mapping& m) { before_.insert(m.file); });
}

void WindowMemory::release() const {
    // MADV_DONTNEED drops the pages but keeps the address range mapped, so pointers into it stay
    // good. On a written private page it would lose the changes, which is why those mappings are
    // skipped.
    each_file_mapping([this](const Mapping& m) {
        // Written pages are the process's own: only what can be read back from the file goes.
        if (m.copied || m.permissions.find('w') != std::string::npos || before_.count(m.file) != 0) return;
        ::madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_DONTNEED);
    });
}

}  // namespace shell
