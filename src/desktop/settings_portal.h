#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "desktop/bus.h"

namespace desktop {

// A setting of the desktop: a namespace and a key of the settings portal.
struct SettingKey {
    std::string name_space;  // "org.gnome.desktop.interface"
    std::string key;         // "clock-format"

    bool operator==(const SettingKey&) const = default;
};

// A setting's value, of the kinds the program reads. Integers of every width arrive as the
// signed or unsigned 64-bit kind.
using SettingValue = std::variant<bool, std::int64_t, std::uint64_t, std::string>;

// The desktop's settings through the settings portal (org.freedesktop.portal.Settings of
// org.freedesktop.portal.Desktop). Each wanted setting is read once (ReadOne, or the older Read,
// which wraps the value in one more variant, where the portal has no ReadOne) and again whenever
// the portal starts anew, and kept up to date by the portal's SettingChanged signal, which is
// heard only from the portal itself (the unique name that owns org.freedesktop.portal.Desktop),
// never from another client of the bus. A value of another kind, or a text longer than
// kLongestText bytes, counts as unset; a read not answered within the time given is given up.
//
// Nothing here waits: calls are queued on the bus and the bus owner's process() brings the answers.
// Made from a connected bus; for a new connection, make a new one.
class SettingsPortal {
public:
    static constexpr std::size_t kLongestText = 256;

    SettingsPortal(Bus& bus, std::vector<SettingKey> wanted,
                   std::chrono::milliseconds answer_within = std::chrono::seconds(2));
    ~SettingsPortal();
    SettingsPortal(const SettingsPortal&) = delete;
    SettingsPortal& operator=(const SettingsPortal&) = delete;

    // The value of a wanted setting; nullopt while it is unset, unknown to the desktop, of
    // another kind or not read yet.
    std::optional<SettingValue> value(const SettingKey& key) const;
    // The text of a wanted setting; nullopt unless it is a text.
    std::optional<std::string> text(const SettingKey& key) const;
    // The wanted settings whose value changed since the last call (a first read that found one
    // included), in the order they were wanted.
    std::vector<SettingKey> take_changes();
    // Reads sent whose answer has not come yet.
    std::size_t pending() const;

private:
    struct Entry {
        SettingKey key;
        std::optional<SettingValue> value;
        bool changed = false;
    };
    struct Call;
    friend struct SettingsPortalCalls;

    void read_all();
    void read(std::size_t entry, bool older_method);
    void set(std::size_t entry, std::optional<SettingValue> value);
    void forget_answered();

    Bus& bus_;
    std::chrono::microseconds answer_within_;
    std::vector<Entry> entries_;
    std::string owner_;  // the portal's unique name, once known
    std::list<Call> calls_;
    Slot changed_match_;
    Slot owner_match_;
    Slot owner_call_;
};

}  // namespace desktop
