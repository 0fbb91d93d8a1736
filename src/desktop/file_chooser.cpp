#include "desktop/file_chooser.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "desktop/message.h"
#include "desktop/name_owner.h"

namespace desktop {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kFileChooser = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
// What is read of an answer: a few URIs of a bounded length.
constexpr std::size_t kMaxUris = 16;
constexpr std::size_t kMaxUriBytes = 16 * 1024;
// Answers that come before the call's own reply, kept until it says which portal took the call.
constexpr std::size_t kMaxEarly = 8;

// The portal's request path for a token: the caller's unique name without its colon, dots as
// underscores (":1.42" gives "1_42").
std::string request_path(const char* unique_name, const std::string& token) {
    std::string sender = unique_name != nullptr ? unique_name : "";
    if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
    for (char& c : sender) {
        if (c == '.') c = '_';
    }
    return fmt::format("{}/request/{}/{}", kPortalPath, sender, token);
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Appends the filter: (name, [(1, mime type)…, (0, glob)…]).
int append_filter(sd_bus_message* m, const FileRequest& r) {
    int rc = sd_bus_message_open_container(m, 'r', "sa(us)");
    if (rc < 0) return rc;
    if ((rc = sd_bus_message_append(m, "s", r.filter_name.c_str())) < 0) return rc;
    if ((rc = sd_bus_message_open_container(m, 'a', "(us)")) < 0) return rc;
    for (const std::string& type : r.mime_types) {
        if ((rc = sd_bus_message_append(m, "(us)", 1u, type.c_str())) < 0) return rc;
    }
    for (const std::string& glob : r.globs) {
        if ((rc = sd_bus_message_append(m, "(us)", 0u, glob.c_str())) < 0) return rc;
    }
    if ((rc = sd_bus_message_close_container(m)) < 0) return rc;
    return sd_bus_message_close_container(m);
}

// The whole OpenFile call: parent window, title, options (the handle token, modal, one file, the
// filter as the only and current one, the accept label).
int append_open_file(sd_bus_message* m, const FileRequest& r, const std::string& token) {
    int rc = sd_bus_message_append(m, "ss", r.parent_window.c_str(), r.title.c_str());
    if (rc < 0) return rc;
    if ((rc = sd_bus_message_open_container(m, 'a', "{sv}")) < 0) return rc;
    if ((rc = sd_bus_message_append(m, "{sv}", "handle_token", "s", token.c_str())) < 0) return rc;
    if ((rc = sd_bus_message_append(m, "{sv}", "modal", "b", 1)) < 0) return rc;
    if ((rc = sd_bus_message_append(m, "{sv}", "multiple", "b", 0)) < 0) return rc;
    if (!r.accept_label.empty() && (rc = sd_bus_message_append(m, "{sv}", "accept_label", "s", r.accept_label.c_str())) < 0) {
        return rc;
    }
    for (const char* key : {"filters", "current_filter"}) {
        const bool list = std::strcmp(key, "filters") == 0;
        if ((rc = sd_bus_message_open_container(m, 'e', "sv")) < 0) return rc;
        if ((rc = sd_bus_message_append(m, "s", key)) < 0) return rc;
        if ((rc = sd_bus_message_open_container(m, 'v', list ? "a(sa(us))" : "(sa(us))")) < 0) return rc;
        if (list && (rc = sd_bus_message_open_container(m, 'a', "(sa(us))")) < 0) return rc;
        if ((rc = append_filter(m, r)) < 0) return rc;
        if (list && (rc = sd_bus_message_close_container(m)) < 0) return rc;
        if ((rc = sd_bus_message_close_container(m)) < 0) return rc;
        if ((rc = sd_bus_message_close_container(m)) < 0) return rc;
    }
    return sd_bus_message_close_container(m);
}

// The first URI of the answer's "uris", within the bounds; other entries are skipped.
std::optional<std::string> read_first_uri(sd_bus_message* m) {
    std::optional<std::string> first;
    if (sd_bus_message_enter_container(m, 'a', "{sv}") <= 0) return std::nullopt;
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(m, "s", &key) < 0) return std::nullopt;
        if (std::strcmp(key, "uris") != 0 || sd_bus_message_enter_container(m, 'v', "as") <= 0) {
            if (sd_bus_message_skip(m, "v") < 0) return std::nullopt;
        } else {
            if (sd_bus_message_enter_container(m, 'a', "s") <= 0) return std::nullopt;
            const char* uri = nullptr;
            for (std::size_t n = 0; n < kMaxUris && sd_bus_message_read(m, "s", &uri) > 0; ++n) {
                if (!first && std::strlen(uri) <= kMaxUriBytes) first = uri;
            }
            return first;  // the rest of the message is not needed
        }
        if (sd_bus_message_exit_container(m) < 0) return std::nullopt;
    }
    return first;
}

// The choice a Response signal carries: 0 with a file:// URI is a file, 1 and 2 are a close
// without one; anything else is taken as no answer.
FileChoice read_response(sd_bus_message* m) {
    std::uint32_t response = 2;
    if (sd_bus_message_read(m, "u", &response) < 0) return {FileChoice::Kind::Unavailable, {}};
    if (response != 0) return {FileChoice::Kind::Cancelled, {}};
    const std::optional<std::string> uri = read_first_uri(m);
    const std::optional<std::string> path = uri ? path_of_file_uri(*uri) : std::nullopt;
    if (!path) return {FileChoice::Kind::Unavailable, {}};
    return {FileChoice::Kind::Chosen, *path};
}

const char* text_or_empty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

std::optional<std::string> path_of_file_uri(const std::string& uri) {
    constexpr std::string_view kScheme = "file://";
    if (uri.size() < kScheme.size() || uri.compare(0, kScheme.size(), kScheme) != 0) return std::nullopt;
    std::string_view rest = std::string_view(uri).substr(kScheme.size());
    if (rest.starts_with("localhost/")) rest.remove_prefix(std::string_view("localhost").size());
    if (!rest.starts_with('/')) return std::nullopt;
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        if (i + 2 >= rest.size() || hex_value(rest[i + 1]) < 0 || hex_value(rest[i + 2]) < 0) return std::nullopt;
        const char c = static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2]));
        if (c == '\0') return std::nullopt;
        path += c;
        i += 2;
    }
    return path;
}

// One request, from the call until its answer.
struct FileChooser::Request {
    FileChooser* owner = nullptr;
    std::string expected_path;  // from the handle token, listened on before the call
    std::string handle;         // the path the portal answered with
    std::string portal;         // the unique name of the portal that took the call
    bool replied = false;
    bool done = false;  // answered: the slots go at the next call of the owner, outside the bus's callbacks
    Slot call;
    Slot expected_match;
    Slot handle_match;
    Slot owner_match;
    struct Early {
        std::string sender;
        std::string path;
        FileChoice choice;
    };
    std::vector<Early> early;
};

// The bus's callbacks, which reach into the chooser.
struct FileChooser::Calls {
    static int reply(sd_bus_message* m, void* data, sd_bus_error*) {
        auto& r = *static_cast<Request*>(data);
        if (r.done) return 0;
        if (sd_bus_message_is_method_error(m, nullptr) > 0) {
            r.owner->finish({FileChoice::Kind::Unavailable, {}});
            return 0;
        }
        const char* handle = nullptr;
        if (sd_bus_message_read(m, "o", &handle) < 0) {
            r.owner->finish({FileChoice::Kind::Unavailable, {}});
            return 0;
        }
        r.replied = true;
        r.handle = handle;
        r.portal = text_or_empty(sd_bus_message_get_sender(m));
        // An older portal ignores the token and says where it answers instead.
        if (r.handle != r.expected_path) listen(r, r.handle, r.handle_match);
        for (const Request::Early& e : r.early) {
            if (e.sender == r.portal && e.path == r.handle) {
                r.owner->finish(e.choice);
                return 0;
            }
        }
        r.early.clear();
        return 0;
    }

    static int response(sd_bus_message* m, void* data, sd_bus_error*) {
        auto& r = *static_cast<Request*>(data);
        if (r.done) return 0;
        const std::string sender = text_or_empty(sd_bus_message_get_sender(m));
        const std::string path = text_or_empty(sd_bus_message_get_path(m));
        if (!r.replied) {
            if (r.early.size() < kMaxEarly) r.early.push_back({sender, path, read_response(m)});
            return 0;
        }
        if (sender != r.portal || path != r.handle) return 0;  // none of the portal's answers to us
        r.owner->finish(read_response(m));
        return 0;
    }

    // The portal went away while the dialog was open: no answer will come.
    static int owner_changed(sd_bus_message* m, void* data, sd_bus_error*) {
        auto& r = *static_cast<Request*>(data);
        const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
        if (r.done || !from_bus_driver(m) || sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0) return 0;
        if (r.replied && r.portal == text_or_empty(old_owner)) r.owner->finish({FileChoice::Kind::Unavailable, {}});
        return 0;
    }

    static bool listen(Request& r, const std::string& path, Slot& slot) {
        sd_bus_slot* raw = nullptr;
        if (sd_bus_match_signal_async(r.owner->bus_.get(), &raw, nullptr, path.c_str(), kRequest, "Response",
                                      &Calls::response, nullptr, &r) < 0) {
            return false;
        }
        slot = Slot(raw);
        return true;
    }
};

FileChooser::FileChooser(Bus& bus, std::chrono::milliseconds answer_within) : bus_(bus), answer_within_(answer_within) {}

FileChooser::~FileChooser() { close_request(); }

bool FileChooser::open_file(const FileRequest& request) {
    close_request();
    answer_.reset();
    auto r = std::make_unique<Request>();
    r->owner = this;
    const std::string token = fmt::format("vesperly{}", next_token_++);
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(bus_.get(), &unique) < 0 || !Calls::listen(*r, request_path(unique, token), r->expected_match)) {
        finish({FileChoice::Kind::Unavailable, {}});
        return false;
    }
    r->expected_path = request_path(unique, token);
    sd_bus_slot* raw = nullptr;
    if (sd_bus_match_signal_async(bus_.get(), &raw, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameOwnerChanged", &Calls::owner_changed, nullptr, r.get()) >= 0) {
        r->owner_match = Slot(raw);
    }

    sd_bus_message* call = nullptr;
    int rc = sd_bus_message_new_method_call(bus_.get(), &call, kPortal, kPortalPath, kFileChooser, "OpenFile");
    const Message owned(call);
    if (rc >= 0) rc = append_open_file(call, request, token);
    raw = nullptr;
    const auto usec = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(answer_within_).count());
    if (rc >= 0) rc = sd_bus_call_async(bus_.get(), &raw, call, &Calls::reply, r.get(), usec);
    if (rc < 0) {
        finish({FileChoice::Kind::Unavailable, {}});
        return false;
    }
    r->call = Slot(raw);
    request_ = std::move(r);
    return true;
}

bool FileChooser::waiting() const { return request_ && !request_->done; }

std::optional<FileChoice> FileChooser::take_answer() {
    if (request_ && request_->done) request_.reset();
    return std::exchange(answer_, std::nullopt);
}

void FileChooser::finish(FileChoice choice) {
    answer_ = std::move(choice);
    if (request_) request_->done = true;
}

// Asks the portal to close the dialog of a request still open, without waiting for it.
void FileChooser::close_request() {
    if (request_ && !request_->done && request_->replied) {
        sd_bus_call_method_async(bus_.get(), nullptr, request_->portal.c_str(), request_->handle.c_str(), kRequest, "Close",
                                 nullptr, nullptr, "");
    }
    request_.reset();
}

}  // namespace desktop
