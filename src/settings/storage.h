#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "settings/settings.h"

namespace settings {

// Where the program keeps the user's files.
struct Places {
    std::filesystem::path settings;  // settings.json
    std::filesystem::path history;   // history.sqlite
    bool in_user_folders = false;    // a system install's: folders that may have to be made

    bool operator==(const Places&) const = default;
};

// The places for a program at `executable` (its final path, links followed), with these values of
// XDG_CONFIG_HOME, XDG_DATA_HOME and HOME (any may be null). An executable under /usr/ is installed
// for the whole system: its user's files are $XDG_CONFIG_HOME/vesperly/settings.json and
// $XDG_DATA_HOME/vesperly/history.sqlite (~/.config and ~/.local/share for a variable that is
// unset, empty or not an absolute path). Anywhere else (a build folder, an install for one user)
// both files are beside the executable. nullopt when there is no folder to keep them in.
std::optional<Places> places_for(const std::filesystem::path& executable, const char* config_home,
                                 const char* data_home, const char* home);
// The same for the running executable and the environment.
std::optional<Places> places();

// Makes the folders of places in the user's folders that are not there yet (mode 0700, as the
// XDG folders want); the reason when one cannot be made. Places beside the executable need none.
std::optional<std::string> make_folders(const Places& places);

// The settings document of places(); nullopt when there is none.
std::optional<std::filesystem::path> settings_path();

// What start-up found at the document's path. It decides what the saves of this run may do there:
// nothing the program could not read is ever replaced.
enum class Found : std::uint8_t {
    Nothing,     // no file: the first save creates it
    Document,    // a document that was read
    Rejected,    // a file whose text was rejected: a copy is kept before a save replaces it
    Unreadable,  // a file that exists but could not be read: left alone
    NotAFile,    // a directory, FIFO, device or the like: left alone
    Unreachable, // a link into a folder that does not exist (an unmounted drive, a folder not yet
                 // made): nothing is saved in this run, and the link is never replaced
};

// A document larger than this is rejected without being read.
inline constexpr std::uintmax_t kMaxDocumentSize = 256u << 20;

struct Loaded {
    Settings settings;  // the document's content, or the defaults
    Found found = Found::Nothing;
};

// Reads the document at `path`, the defaults on any failure. First removes the temporary files
// that a save which died left beside the document: only names this program's saves give them, and
// only those of a process that has ended.
Loaded load_from(const std::filesystem::path& path);

// Writes the document at one path, in the way that what start-up found there allows. A failed
// save keeps the state in memory; the next save tries again.
class Saver {
public:
    // Without a path nothing is ever written.
    Saver(std::optional<std::filesystem::path> path, Found found);

    // Replaces the document through a temporary file renamed over it, keeping the permission bits
    // of the file it replaces. A document that is a symbolic link is written where the link
    // finally points, and stays a link. A file the user cannot write is left alone; a writable file
    // in a folder the user cannot write is overwritten in place, once the space for the new text is
    // reserved (on a full disk the old document stays whole). Before a rejected document is first
    // replaced, its bytes are copied to "settings.rejected.json" beside it (or
    // "settings.rejected.1.json", and so on: an earlier copy is never overwritten); when no copy
    // can be made, the document is not replaced.
    // Returns why the document was not written, if it was not.
    std::optional<std::string> save(const Settings& settings);

private:
    std::optional<std::filesystem::path> path_;
    Found found_;
};

}  // namespace settings
