#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace desktop {

// Starting the program at login: an XDG autostart entry, "vesperly.desktop" in the autostart
// folder of the user's configuration ($XDG_CONFIG_HOME/autostart, ~/.config/autostart when that is
// unset, empty or not an absolute path), that starts the program in the background.
//
// The program only ever replaces or removes an entry of its own: one marked X-Vesperly-Managed=true,
// or one that is exactly what earlier versions wrote (they did not mark it). An entry the user
// wrote there is theirs: it reads as off, and switching never changes it.
class Autostart {
public:
    // The entry's place for these values of XDG_CONFIG_HOME and HOME (either may be null);
    // nullopt when neither gives an absolute path.
    static std::optional<std::filesystem::path> entry_path(const char* config_home, const char* home);
    // The same, from the environment.
    static std::optional<std::filesystem::path> entry_path();

    // The entry that starts `program` with --background; nullopt for a path no entry can hold (a
    // relative one, or one with a line break).
    static std::optional<std::string> entry_for(const std::filesystem::path& program);
    // Whether an entry's text is one the program wrote.
    static bool written_by_us(const std::string& text);
    // Whether an entry's text starts anything at login: not Hidden, not switched off for GNOME.
    static bool starts_at_login(const std::string& text);
    // The Exec value for `program` and its arguments, quoted and escaped as desktop entries want.
    static std::string exec_value(const std::filesystem::path& program, const std::string& arguments);

    explicit Autostart(std::optional<std::filesystem::path> entry) : entry_(std::move(entry)) {}

    // Whether the program's own entry is there and starts it (not one the user hid or switched
    // off).
    bool enabled() const;
    // Writes the entry for `program` (replacing the program's own, through a rename) or removes
    // it. False when that failed, or when the entry there is the user's own, which is left as it
    // is; the reason is in `error()`.
    bool enable(const std::filesystem::path& program);
    bool disable();
    const std::string& error() const { return error_; }
    const std::optional<std::filesystem::path>& path() const { return entry_; }

private:
    // The entry's text; nullopt when there is none (or it cannot be read).
    std::optional<std::string> read() const;
    bool users_own(const std::optional<std::string>& text);

    std::optional<std::filesystem::path> entry_;
    std::string error_;
};

}  // namespace desktop
