/*
 * Writes, recognises and removes the desktop entry that starts the program at login. Switching on
 * builds the entry's text, checks that a file already there is the program's own, and replaces it
 * through a temporary file; switching off makes the same check before unlinking. Ownership and the
 * on or off state are judged from the file's text, read anew on each call, so the object itself
 * holds just the path and the last error. A missing path means there is nowhere to keep an entry.
 */
#include "desktop/autostart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <system_error>

#include "desktop/app_id.h"
#include "io/file_handle.h"

namespace desktop {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> absolute(const char* value) {
    // An empty string fails here as well, since its first character is the terminator and not a
    // slash.
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return fs::path(value);
}

// A string value of a desktop entry: backslashes doubled (the one escape a path can need).
std::string string_value(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Decides whether exec_argument may leave the text unquoted. Space, percent, backslash and
// non-ASCII bytes are not plain, and neither is empty text, which has to be written as a pair of
// quotes to remain an argument.
bool plain(const std::string& text) {
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        std::strchr("/._+,@=:-", c) != nullptr;
        if (!ok) return false;
    }
    return !text.empty();
}

// One argument of Exec: quoted when it holds anything but plain characters, with the escapes of
// the quoting, then "%%" for "%" (field codes), then the escapes of string values.
std::string exec_argument(const std::string& text) {
    if (plain(text)) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string escaped;
    // Both layers of escaping add up: /opt/a$b is first quoted as "/opt/a\$b", then becomes
    // "/opt/a\\$b" here. A reader undoes the string escapes first and the quoting second.
    for (const char c : string_value(quoted)) {
        escaped += c;
        if (c == '%') escaped += '%';
    }
    return escaped;
}

constexpr const char* kMark = "X-Vesperly-Managed";

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // The carriage return is dropped at the end too, so values from a file with CRLF line ends
    // still compare equal to "true" or "false".
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// The keys of the entry's [Desktop Entry] group as desktop entries are read: spaces around "="
// do not count, comments and other groups are skipped, and the first of a key stands.
std::map<std::string, std::string> entry_keys(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(text);
    std::string line;
    bool in_entry = false;
    while (std::getline(lines, line)) {
        const std::string content = trimmed(line);
        if (content.empty() || content.front() == '#') continue;
        if (content.front() == '[') {
            in_entry = content == "[Desktop Entry]";
            continue;
        }
        // Only the first "=" separates key from value, so a value may contain more of them.
        const auto equals = content.find('=');
        if (!in_entry || equals == std::string::npos) continue;
        keys.emplace(trimmed(std::string_view(content).substr(0, equals)),
                     trimmed(std::string_view(content).substr(equals + 1)));
    }
    return keys;
}

// An absent key is neither true nor false, so this and is_false are not opposites; starts_at_login
// depends on that for its defaults.
bool is_true(const std::map<std::string, std::string>& keys, const char* key) {
    const auto found = keys.find(key);
    return found != keys.end() && found->second == "true";
}

bool is_false(const std::map<std::string, std::string>& keys, const char* key) {
    const auto found = keys.find(key);
    return found != keys.end() && found->second == "false";
}

// A string value of a desktop entry with its escapes undone.
std::string unescaped(const std::string& value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const char c = value[++i];
        // Any other escaped character stands for itself, which is how a doubled backslash becomes
        // one again and string_value is undone.
        text += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return text;
}

// The entry as the program wrote it, marked as its own or, as earlier versions wrote it, not.
std::optional<std::string> entry_text(const fs::path& program, bool marked) {
    const std::string path = program.string();
    // The format is line by line, so a line break in the path would end the value early and start
    // a line of its own.
    if (!program.is_absolute() || path.find_first_of("\n\r") != std::string::npos) return std::nullopt;
    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Name=Vesperly\n"
          << "Comment=Keeps your alarms and timers going from login on, without a window\n"
          // Earlier versions named the icon by the program's name.
          << "Icon=" << (marked ? kAppId : "vesperly") << "\n"
          << "TryExec=" << string_value(path) << "\n"
          << "Exec=" << Autostart::exec_value(program, "--background") << "\n"
          << "Terminal=false\n"
          << "X-GNOME-Autostart-enabled=true\n";
    if (marked) entry << kMark << "=true\n";
    return entry.str();
}

bool write_through_rename(const fs::path& path, const std::string& text, std::string& error) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // The temporary file sits in the target's folder because rename cannot cross file systems. If
    // creating the folder failed, mkostemp fails too and reports the reason.
    std::string temporary = (path.parent_path() / ".vesperly.desktop.XXXXXX").string();
    const io::FileHandle fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid()) {
        error = std::strerror(errno);
        return false;
    }
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd.get(), data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            error = std::strerror(errno);
            ::unlink(temporary.c_str());
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // mkostemp creates the file readable by its owner alone, hence the chmod. The sync comes
    // before the rename so that the final name does not point to text not yet on disk.
    if (::fchmod(fd.get(), 0644) != 0 || ::fsync(fd.get()) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        // Taken before the unlink, which may change errno.
        error = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::optional<fs::path> Autostart::entry_path(const char* config_home, const char* home) {
    if (std::optional<fs::path> config = absolute(config_home)) return *config / "autostart" / "vesperly.desktop";
    if (std::optional<fs::path> user = absolute(home)) return *user / ".config" / "autostart" / "vesperly.desktop";
    return std::nullopt;
}

std::optional<fs::path> Autostart::entry_path() {
    return entry_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

// The path /opt/50%/v gives /usr/bin/env "/opt/50%%/v", followed by the arguments. Those are
// appended as they are, so the caller must pass them already fit for Exec.
std::string Autostart::exec_value(const fs::path& program, const std::string& arguments) {
    std::string command = exec_argument(program.string());
    // GIO looks up the first word of Exec without turning "%%" back into "%": such a program is
    // started through env.
    if (program.string().find('%') != std::string::npos) command = "/usr/bin/env " + command;
    return arguments.empty() ? command : command + " " + arguments;
}

std::optional<std::string> Autostart::entry_for(const fs::path& program) { return entry_text(program, true); }

bool Autostart::written_by_us(const std::string& text) {
    const std::map<std::string, std::string> keys = entry_keys(text);
    if (is_true(keys, kMark)) return true;
    // Earlier versions wrote the entry unmarked: one is theirs only when it is exactly what they
    // wrote, for the program it names.
    const auto program = keys.find("TryExec");
    // The entry is rebuilt from its own TryExec value and compared byte by byte, so one changed
    // space makes it the user's. A path that entry_text refuses gives nullopt, which equals no
    // text.
    return program != keys.end() && entry_text(unescaped(program->second), false) == text;
}

bool Autostart::starts_at_login(const std::string& text) {
    const std::map<std::string, std::string> keys = entry_keys(text);
    // With both keys absent the entry counts as starting; it takes an explicit Hidden=true or a
    // GNOME key set to false to switch it off.
    return !is_true(keys, "Hidden") && !is_false(keys, "X-GNOME-Autostart-enabled");
}

std::optional<std::string> Autostart::read() const {
    if (!entry_) return std::nullopt;
    std::ifstream in(*entry_);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // An empty file yields an empty string rather than nullopt, and so counts as the user's own
    // entry.
    text << in.rdbuf();
    return text.str();
}

bool Autostart::enabled() const {
    const std::optional<std::string> text = read();
    return text && written_by_us(*text) && starts_at_login(*text);
}

// Sets error_ when it answers true, so callers can return false straight away. They must have
// checked entry_ first, since it is dereferenced for the message.
bool Autostart::users_own(const std::optional<std::string>& text) {
    if (!text || written_by_us(*text)) return false;
    error_ = entry_->string() + " is an entry of your own: it was left as it is";
    return true;
}

bool Autostart::enable(const fs::path& program) {
    error_.clear();
    if (!entry_) {
        error_ = "no home folder to keep it in";
        return false;
    }
    const std::optional<std::string> text = entry_for(program);
    if (!text) {
        error_ = "the program's path cannot be written in a desktop entry";
        return false;
    }
    if (users_own(read())) return false;
    // Overwriting an entry of the program's own that was hidden or switched off writes it without
    // those settings, so it starts at login again.
    return write_through_rename(*entry_, *text, error_);
}

bool Autostart::disable() {
    error_.clear();
    // With no place for an entry there is nothing to remove, which counts as success, unlike in
    // enable.
    if (!entry_) return true;
    if (users_own(read())) return false;
    // A file that is already gone is the wanted result, so switching off twice succeeds.
    if (::unlink(entry_->c_str()) != 0 && errno != ENOENT) {
        error_ = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace desktop
