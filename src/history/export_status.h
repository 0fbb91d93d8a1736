#pragma once

#include <cstdint>
#include <string>

namespace history {

// Where the last "Export CSV" stands.
struct ExportStatus {
    enum class State : std::uint8_t { None, Writing, Written, Failed };
    State state = State::None;
    std::string text;            // the file written, or why it failed (in the user's language)
    std::string folder_address;  // the "file://" address of the file's folder, once written
    // Why it failed, as the history's thread found it: an English text marked with N_, with the
    // placeholders {path} and {reason} and what goes in them. `text` is made from them on the
    // thread that takes the status (translations read the environment, which only that thread
    // may touch).
    const char* failure = nullptr;
    std::string path;
    std::string reason;

    bool operator==(const ExportStatus&) const = default;
};

}  // namespace history
