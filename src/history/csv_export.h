#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "history/calendar.h"
#include "history/environment.h"
#include "history/store.h"

namespace history {

// The folder exports go to: the one `xdg-user-dir DOCUMENTS` names when it exists, else $HOME,
// else the user's home folder in the password database.
std::optional<std::filesystem::path> documents_folder(const Environment& environment);

// "vesperly-history-YYYY-MM-DD.csv" for copy 1, "vesperly-history-YYYY-MM-DD (n).csv" after it.
std::string export_name(Day today, int copy);

// Why an export failed: an English text marked with N_ whose placeholders {path} and {reason}
// take the path concerned and the system's reason (what() is the text filled in, in English).
class ExportError : public std::runtime_error {
public:
    ExportError(const char* message, std::string path, std::string reason);
    const char* message() const { return message_; }
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    const char* message_;
    std::string path_;
    std::string reason_;
};

// Writes every row of the history as CSV (UTF-8, a header line, one line per phase) to a new file
// in `folder`, named for `today`. An existing file is never replaced: the next free name
// "… (2).csv", "… (3).csv", ... is taken. The file appears whole or not at all. Returns its path;
// throws ExportError.
std::filesystem::path export_csv(Store& store, const std::filesystem::path& folder, Day today);

// The "file://" address of a folder, for the desktop to open.
std::string folder_address(const std::filesystem::path& folder);

}  // namespace history
