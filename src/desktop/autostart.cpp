#include "desktop/autostart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "io/file_handle.h"

namespace desktop {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> absolute(const char* value) {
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
    for (const char c : string_value(quoted)) {
        escaped += c;
        if (c == '%') escaped += '%';
    }
    return escaped;
}

bool write_through_rename(const fs::path& path, const std::string& text, std::string& error) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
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
    if (::fchmod(fd.get(), 0644) != 0 || ::fsync(fd.get()) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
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

std::string Autostart::exec_value(const fs::path& program, const std::string& arguments) {
    std::string command = exec_argument(program.string());
    // GIO looks up the first word of Exec without turning "%%" back into "%": such a program is
    // started through env.
    if (program.string().find('%') != std::string::npos) command = "/usr/bin/env " + command;
    return arguments.empty() ? command : command + " " + arguments;
}

std::optional<std::string> Autostart::entry_for(const fs::path& program) {
    const std::string path = program.string();
    if (!program.is_absolute() || path.find_first_of("\n\r") != std::string::npos) return std::nullopt;
    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Name=Vesperly\n"
          << "Comment=Keeps your alarms and timers going from login on, without a window\n"
          << "Icon=vesperly\n"
          << "TryExec=" << string_value(path) << "\n"
          << "Exec=" << exec_value(program, "--background") << "\n"
          << "Terminal=false\n"
          << "X-GNOME-Autostart-enabled=true\n";
    return entry.str();
}

bool Autostart::enabled() const {
    if (!entry_) return false;
    std::ifstream in(*entry_);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line == "Hidden=true") return false;
    }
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
    return write_through_rename(*entry_, *text, error_);
}

bool Autostart::disable() {
    error_.clear();
    if (!entry_) return true;
    if (::unlink(entry_->c_str()) != 0 && errno != ENOENT) {
        error_ = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace desktop
