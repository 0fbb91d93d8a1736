#pragma once

#include <cstdint>
#include <string>

namespace history {

// Where the last "Export CSV" stands.
struct ExportStatus {
    enum class State : std::uint8_t { None, Writing, Written, Failed };
    State state = State::None;
    std::string text;            // the file written, or why it failed
    std::string folder_address;  // the "file://" address of the file's folder, once written

    bool operator==(const ExportStatus&) const = default;
};

}  // namespace history
