#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/bus.h"

namespace desktop {

// What the user did with the desktop's file chooser.
struct FileChoice {
    enum class Kind : std::uint8_t {
        Chosen,       // a file: `path`
        Cancelled,    // the dialog was closed without one
        Unavailable,  // no file chooser answered (no portal, one that failed or said nothing in time)
    };
    Kind kind = Kind::Unavailable;
    std::string path;

    bool operator==(const FileChoice&) const = default;
};

// What the dialog offers.
struct FileRequest {
    std::string title;                     // the dialog's title
    std::string accept_label;              // its button, empty for the chooser's own
    std::string filter_name;               // the name of the filter below ("Sound files")
    std::vector<std::string> mime_types;   // "audio/flac", …
    std::vector<std::string> globs;        // "*.flac", …
    std::string parent_window;             // "x11:<hex id>", or empty
};

// The desktop's file chooser through the XDG desktop portal: org.freedesktop.portal.FileChooser's
// OpenFile on org.freedesktop.portal.Desktop, answered by the Response signal of the Request
// object it returns. The program listens on the request's predictable path (from its handle
// token) before it calls, takes the answer only from the portal that took the call, and reads at
// most a bounded answer. One request at a time. Nothing waits: calls are queued on the bus, whose
// owner's process() brings the answer, which take_answer() then hands out.
//
// Made from a connected bus; when the bus is lost, a new one is made from the next bus (a request
// still open on the old one is then Unavailable).
class FileChooser {
public:
    explicit FileChooser(Bus& bus, std::chrono::milliseconds answer_within = std::chrono::seconds(10));
    ~FileChooser();
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;

    // Asks for the dialog; a request still open is closed first. False when the call could not
    // even be queued (the answer is then Unavailable at once).
    bool open_file(const FileRequest& request);
    // A request waits for its answer.
    bool waiting() const;
    // The answer, once, when it has come.
    std::optional<FileChoice> take_answer();

    struct Calls;

private:
    struct Request;
    void finish(FileChoice choice);
    void close_request();

    Bus& bus_;
    std::chrono::milliseconds answer_within_;
    std::uint64_t next_token_ = 1;
    std::unique_ptr<Request> request_;
    std::optional<FileChoice> answer_;
};

// The local path of a file:// URI (percent escapes decoded), or none for any other URI, a host
// other than this one, a relative path or an escape that decodes to NUL.
std::optional<std::string> path_of_file_uri(const std::string& uri);

}  // namespace desktop
