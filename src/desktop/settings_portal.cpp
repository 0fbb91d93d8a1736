/*
 * Keeps a local copy of chosen desktop settings from the settings portal and tells which have
 * changed. The constructor subscribes to signals, asks who owns the portal's name and sends a read
 * for each wanted key. Read replies and change signals then end in set(), which stores the value
 * and marks the entry. value() and text() answer from the copy without waiting, and take_changes()
 * collects the marks. owner_ holds the portal's unique bus name and decides whose change signals
 * count.
 */
#include "desktop/settings_portal.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace desktop {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Settings";
constexpr const char* kBusDriver = "org.freedesktop.DBus";

// Reads the variant at the message's position: a value of one of SettingValue's kinds, a text
// of at most kLongestText bytes. `wrappings` is how many variants may wrap it (the older Read
// wraps it in two). nullopt for anything else; the message's position is then undefined.
std::optional<SettingValue> read_variant(sd_bus_message* m, int wrappings) {
    char type = 0;
    const char* contents = nullptr;
    // Peeking gives the signature of the variant's contents without moving on; entering the
    // variant below needs it.
    if (sd_bus_message_peek_type(m, &type, &contents) <= 0 || type != SD_BUS_TYPE_VARIANT || contents == nullptr) {
        return std::nullopt;
    }
    // One letter is a basic type or a further variant; signatures such as "as" or "(ddd)" are
    // longer and end here.
    if (std::strlen(contents) != 1) return std::nullopt;  // a container: no kind of ours
    if (sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, contents) < 0) return std::nullopt;
    std::optional<SettingValue> value;
    switch (contents[0]) {
        case SD_BUS_TYPE_VARIANT:
            // With wrappings at 2, the outer variant is entered and the inner one read with 1; a
            // third level then gives nullopt, so the caller's number bounds the recursion.
            if (wrappings > 1) value = read_variant(m, wrappings - 1);
            break;
        case SD_BUS_TYPE_BOOLEAN: {
            // sd-bus stores a D-Bus boolean as an int, so a bool would be too small to read into.
            int b = 0;
            if (sd_bus_message_read_basic(m, 'b', &b) > 0) value = SettingValue(b != 0);
            break;
        }
        // Unsigned widths are all widened to 64 bits here, and signed ones likewise below, so a
        // byte 1 and a uint32 1 compare equal in set() and make no change.
        case SD_BUS_TYPE_BYTE: {
            std::uint8_t v = 0;
            if (sd_bus_message_read_basic(m, 'y', &v) > 0) value = SettingValue(std::uint64_t{v});
            break;
        }
        case SD_BUS_TYPE_UINT16: {
            std::uint16_t v = 0;
            if (sd_bus_message_read_basic(m, 'q', &v) > 0) value = SettingValue(std::uint64_t{v});
            break;
        }
        case SD_BUS_TYPE_UINT32: {
            std::uint32_t v = 0;
            if (sd_bus_message_read_basic(m, 'u', &v) > 0) value = SettingValue(std::uint64_t{v});
            break;
        }
        case SD_BUS_TYPE_UINT64: {
            std::uint64_t v = 0;
            if (sd_bus_message_read_basic(m, 't', &v) > 0) value = SettingValue(v);
            break;
        }
        case SD_BUS_TYPE_INT16: {
            std::int16_t v = 0;
            if (sd_bus_message_read_basic(m, 'n', &v) > 0) value = SettingValue(std::int64_t{v});
            break;
        }
        case SD_BUS_TYPE_INT32: {
            std::int32_t v = 0;
            if (sd_bus_message_read_basic(m, 'i', &v) > 0) value = SettingValue(std::int64_t{v});
            break;
        }
        case SD_BUS_TYPE_INT64: {
            std::int64_t v = 0;
            if (sd_bus_message_read_basic(m, 'x', &v) > 0) value = SettingValue(v);
            break;
        }
        case SD_BUS_TYPE_STRING: {
            const char* s = nullptr;
            // The pointer leads into the message, so the text is copied. One over the limit gives
            // no value rather than a cut one.
            if (sd_bus_message_read_basic(m, 's', &s) > 0 && s != nullptr &&
                std::strlen(s) <= SettingsPortal::kLongestText) {
                value = SettingValue(std::string(s));
            }
            break;
        }
        default:
            break;
    }
    // sd-bus lets a container be left only at its end, so an inner variant has to be left before
    // the outer one can be.
    if (value && sd_bus_message_exit_container(m) < 0) return std::nullopt;
    return value;
}

// False for a reply that is no error. The cast is there because sd_bus_message_get_error() takes a
// non-const message.
bool error_named(const sd_bus_message* reply, const char* name) {
    const sd_bus_error* error = sd_bus_message_get_error(const_cast<sd_bus_message*>(reply));
    return error != nullptr && error->name != nullptr && std::strcmp(error->name, name) == 0;
}

}  // namespace

// One read under way. Its address is the callback data, so it must stay in place in calls_ until
// answered.
struct SettingsPortal::Call {
    SettingsPortal* owner = nullptr;
    // An index into entries_, which is filled in the constructor and not resized afterwards.
    std::size_t entry = 0;
    bool older_method = false;  // Read rather than ReadOne
    bool answered = false;
    Slot slot;
};

// The bus's callbacks, which reach into the portal client.
struct SettingsPortalCalls {
    static SettingsPortal& self(void* data) { return *static_cast<SettingsPortal*>(data); }

    static int read_reply(sd_bus_message* reply, void* data, sd_bus_error*) {
        auto& call = *static_cast<SettingsPortal::Call*>(data);
        call.answered = true;  // the slot goes with the call, outside this callback
        SettingsPortal& portal = *call.owner;
        if (sd_bus_message_is_method_error(reply, nullptr) > 0) {
            // A portal older than ReadOne.
            if (!call.older_method && error_named(reply, "org.freedesktop.DBus.Error.UnknownMethod")) {
                // The retry has older_method set, so an UnknownMethod for Read ends in the branch
                // below instead of a third call. The new Call joins the list without moving this
                // one.
                portal.read(call.entry, true);
            } else {
                portal.set(call.entry, std::nullopt);
            }
            return 0;
        }
        // The answer comes from the portal's own connection: until the bus said who owns the
        // name, that tells it.
        const char* sender = sd_bus_message_get_sender(reply);
        if (portal.owner_.empty() && sender != nullptr) portal.owner_ = sender;
        // Read wraps its value once more than ReadOne. An answer of no supported kind stores
        // nullopt, whereas such a change signal leaves the value alone.
        portal.set(call.entry, read_variant(reply, call.older_method ? 2 : 1));
        return 0;
    }

    static int owner_reply(sd_bus_message* reply, void* data, sd_bus_error*) {
        const char* owner = nullptr;
        // An error leaves owner_ as it was: the portal may not be running yet, and the owner
        // signal or a read's answer can fill it in later.
        if (sd_bus_message_is_method_error(reply, nullptr) <= 0 && sd_bus_message_read(reply, "s", &owner) >= 0 &&
            owner != nullptr) {
            self(data).owner_ = owner;
        }
        return 0;
    }

    static int owner_changed(sd_bus_message* signal, void* data, sd_bus_error*) {
        const char* sender = sd_bus_message_get_sender(signal);
        if (sender == nullptr || std::strcmp(sender, kBusDriver) != 0) return 0;
        const char* name = nullptr;
        const char* before = nullptr;
        const char* after = nullptr;
        // The three texts are the name, its old owner and its new owner; the last is empty when
        // nobody took the name over.
        if (sd_bus_message_read(signal, "sss", &name, &before, &after) < 0 || name == nullptr ||
            std::strcmp(name, kPortal) != 0 || after == nullptr) {
            return 0;
        }
        SettingsPortal& portal = self(data);
        // Stored even when empty, which makes setting_changed() drop signals while nobody owns the
        // name.
        portal.owner_ = after;
        // A portal started anew may see other values; one that went keeps the last ones.
        if (after[0] != '\0') portal.read_all();
        return 0;
    }

    static int setting_changed(sd_bus_message* signal, void* data, sd_bus_error*) {
        SettingsPortal& portal = self(data);
        const char* sender = sd_bus_message_get_sender(signal);
        // A signal carries its sender's unique name, such as :1.42, not the well-known one, so it
        // is compared with owner_ and not with kPortal.
        if (portal.owner_.empty() || sender == nullptr || portal.owner_ != sender) return 0;
        const char* name_space = nullptr;
        const char* key = nullptr;
        // This leaves the message's position at the new value, where read_variant() picks it up.
        if (sd_bus_message_read(signal, "ss", &name_space, &key) < 0 || name_space == nullptr || key == nullptr) return 0;
        for (std::size_t i = 0; i < portal.entries_.size(); ++i) {
            const SettingKey& wanted = portal.entries_[i].key;
            if (wanted.name_space == name_space && wanted.key == key) {
                // A value of no kind of ours says nothing: the last one stands.
                if (std::optional<SettingValue> value = read_variant(signal, 1)) portal.set(i, std::move(value));
                // The constructor keeps keys unique, so no later entry can match.
                break;
            }
        }
        return 0;
    }
};

SettingsPortal::SettingsPortal(Bus& bus, std::vector<SettingKey> wanted, std::chrono::milliseconds answer_within)
    : bus_(bus), answer_within_(answer_within) {
    for (SettingKey& key : wanted) {
        // A key given twice gets one entry, so it is read once and reported once.
        if (std::none_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; })) {
            entries_.push_back({std::move(key), std::nullopt, false});
        }
    }
    sd_bus* b = bus_.get();
    sd_bus_slot* slot = nullptr;
    // Subscribed before the first reads are queued, so that a change made after a value was read
    // still arrives as a signal.
    if (sd_bus_match_signal_async(b, &slot, nullptr, kPath, kInterface, "SettingChanged",
                                  &SettingsPortalCalls::setting_changed, nullptr, this) >= 0) {
        changed_match_ = Slot(slot);
    }
    slot = nullptr;
    // The arg0 part has the bus pass on owner changes of the portal's name alone.
    const std::string rule = std::string("type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                                         "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
                             kPortal + "'";
    if (sd_bus_add_match_async(b, &slot, rule.c_str(), &SettingsPortalCalls::owner_changed, nullptr, this) >= 0) {
        owner_match_ = Slot(slot);
    }
    slot = nullptr;
    // The signal above tells only of later changes, so the present owner has to be asked for;
    // asking after subscribing leaves no gap between the two.
    if (sd_bus_call_method_async(b, &slot, kBusDriver, "/org/freedesktop/DBus", kBusDriver, "GetNameOwner",
                                 &SettingsPortalCalls::owner_reply, this, "s", kPortal) >= 0) {
        owner_call_ = Slot(slot);
    }
    read_all();
}

// Defined here because destroying calls_ needs the complete Call.
SettingsPortal::~SettingsPortal() = default;

void SettingsPortal::read_all() {
    // Runs from the constructor and from owner_changed(), not from a read's reply, so it removes
    // no Call in use.
    forget_answered();
    for (std::size_t i = 0; i < entries_.size(); ++i) read(i, false);
}

// Also called from a read's own answer: answered calls are forgotten elsewhere.
void SettingsPortal::read(std::size_t entry, bool older_method) {
    const SettingKey& key = entries_[entry].key;
    sd_bus_message* raw = nullptr;
    int r = sd_bus_message_new_method_call(bus_.get(), &raw, kPortal, kPath, kInterface, older_method ? "Read" : "ReadOne");
    // Nothing was sent, so the entry keeps the value it has.
    if (r < 0) return;
    r = sd_bus_message_append(raw, "ss", key.name_space.c_str(), key.key.c_str());
    Call& call = calls_.emplace_back();
    call.owner = this;
    call.entry = entry;
    call.older_method = older_method;
    sd_bus_slot* slot = nullptr;
    if (r >= 0) {
        r = sd_bus_call_async(bus_.get(), &slot, raw, &SettingsPortalCalls::read_reply, &call,
                              static_cast<std::uint64_t>(answer_within_.count()));
    }
    // sd_bus_call_async() takes its own reference, so this one is given up whether or not the call
    // was queued.
    sd_bus_message_unref(raw);
    if (r < 0) {
        // This destroys what call refers to, so nothing may use it afterwards.
        calls_.pop_back();
        return;
    }
    call.slot = Slot(slot);
}

void SettingsPortal::set(std::size_t entry, std::optional<SettingValue> value) {
    Entry& e = entries_[entry];
    // An equal value makes no mark, so reading everything again after a portal restart reports
    // only real differences. The mark is not undone: 1, then 2, then 1 again between two
    // take_changes() still reports the key.
    if (e.value == value) return;
    e.value = std::move(value);
    e.changed = true;
}

// nullopt means that the key was not asked for, has no answer yet, or has no usable value.
std::optional<SettingValue> SettingsPortal::value(const SettingKey& key) const {
    for (const Entry& e : entries_) {
        if (e.key == key) return e.value;
    }
    return std::nullopt;
}

std::optional<std::string> SettingsPortal::text(const SettingKey& key) const {
    const std::optional<SettingValue> v = value(key);
    // A value of another kind is not converted: the number 1 gives nullopt, not "1".
    if (!v || !std::holds_alternative<std::string>(*v)) return std::nullopt;
    return std::get<std::string>(*v);
}

std::vector<SettingKey> SettingsPortal::take_changes() {
    forget_answered();
    std::vector<SettingKey> changed;
    // Keys come out in the order they were wanted, not the order they changed, and once however
    // often they did.
    for (Entry& e : entries_) {
        if (e.changed) changed.push_back(e.key);
        e.changed = false;
    }
    return changed;
}

std::size_t SettingsPortal::pending() const {
    // Answered calls can still be in the list, so its size would be too high.
    return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return !c.answered; }));
}

void SettingsPortal::forget_answered() {
    // Must not run inside read_reply(), which still uses its Call.
    calls_.remove_if([](const Call& c) { return c.answered; });
}

}  // namespace desktop
