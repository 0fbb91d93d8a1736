/*
 * Answers a tray's dbusmenu calls from a constant table of two entries under a root with id 0. The
 * handlers that describe the menu need no state and ignore their data pointer; nested replies are
 * built through reply_with(). The event handlers get the StatusMenu as data and pass a "clicked"
 * through handle_event() to click(), which looks up the entry and hands its request to the
 * callback given to the constructor. In the functions that write messages r holds the first error,
 * and the steps after it are skipped.
 */
#include "desktop/status_menu.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "desktop/message.h"
#include "desktop/status_item.h"
#include "i18n/text.h"

namespace desktop {

namespace {

constexpr const char* kInterface = "com.canonical.dbusmenu";

struct Entry {
    std::int32_t id;
    const char* label;
    TrayRequest request;
};

// The root (id 0) holds these entries, in this order. The layout never changes: one revision.
// The labels are English; the menu shows them in the user's language.
constexpr std::array<Entry, 2> kEntries{{{1, N_("Show Vesperly"), TrayRequest::Show}, {2, N_("Quit"), TrayRequest::Quit}}};
constexpr std::uint32_t kRevision = 1;

// Null for the root as well as for an unknown id, so callers have to treat 0 on their own. The
// pointer leads into the constant table and stays valid.
const Entry* entry(std::int32_t id) {
    const auto found = std::find_if(kEntries.begin(), kEntries.end(), [id](const Entry& e) { return e.id == id; });
    return found == kEntries.end() ? nullptr : &*found;
}

bool known(std::int32_t id) { return id == 0 || entry(id) != nullptr; }

// The properties of an item as a{sv}.
int append_properties(sd_bus_message* m, std::int32_t id) {
    // The number after the signature counts the properties; each is then a key, a type and a
    // value.
    if (id == 0) return sd_bus_message_append(m, "a{sv}", 1, "children-display", "s", "submenu");
    // The id must be in the table, as entry() is not checked here: get_layout() tests it with
    // known(), and asked_items() returns only ids of the menu. The label is translated on each
    // reply, since the constant table holds just the English text.
    return sd_bus_message_append(m, "a{sv}", 3, "label", "s", _(entry(id)->label), "enabled", "b", 1, "visible", "b", 1);
}

// One item as (ia{sv}av), with its children as far as `depth` goes (-1: all the way).
int append_item(sd_bus_message* m, std::int32_t id, std::int32_t depth) {
    int r = sd_bus_message_open_container(m, 'r', "ia{sv}av");
    if (r >= 0) r = sd_bus_message_append(m, "i", id);
    if (r >= 0) r = append_properties(m, id);
    // Opened for an entry without children too: the signature asks for the array, even an empty
    // one.
    if (r >= 0) r = sd_bus_message_open_container(m, 'a', "v");
    // With depth 1 the root writes its entries, and they are called with depth 0. With -1 they get
    // -2, which is no limit either, but the recursion ends there because only id 0 has children.
    if (id == 0 && depth != 0) {
        for (const Entry& e : kEntries) {
            // The array's type is "av", so each child is wrapped in a variant of its own.
            if (r >= 0) r = sd_bus_message_open_container(m, 'v', "(ia{sv}av)");
            if (r >= 0) r = append_item(m, e.id, depth - 1);
            if (r >= 0) r = sd_bus_message_close_container(m);
        }
    }
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_close_container(m);
    return r;
}

// The items of the menu that a list of ids asks for, each once and in the menu's order; an empty
// list asks for all. The list is read where it lies in the message: a caller may send millions.
std::vector<std::int32_t> asked_items(sd_bus_message* m) {
    const void* data = nullptr;
    std::size_t size = 0;
    // Gives a pointer into the message and a size in bytes, not in ids. A list that cannot be read
    // yields no items, unlike an empty one, which yields all.
    if (sd_bus_message_read_array(m, 'i', &data, &size) < 0) return {};
    // Place 0 stands for the root and place e + 1 for kEntries[e]. The ids 2, 7, 2, 0 set places 2
    // and 0, and the result is 0, 2: the 7 is dropped and the second 2 changes nothing. Memory use
    // thus depends on the menu, not on the length of the list.
    std::array<bool, kEntries.size() + 1> asked{};
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t at = 0; at + sizeof(std::int32_t) <= size; at += sizeof(std::int32_t)) {
        std::int32_t id = 0;
        // Copied out byte by byte, so the read does not depend on how the data is aligned.
        std::memcpy(&id, bytes + at, sizeof id);
        if (id == 0) asked[0] = true;
        for (std::size_t e = 0; e < kEntries.size(); ++e) asked[e + 1] = asked[e + 1] || kEntries[e].id == id;
    }
    // Judged by the size and not by `asked`: a list of unknown ids alone sets no place either, but
    // must give nothing instead of everything.
    const bool all = size < sizeof(std::int32_t);
    std::vector<std::int32_t> ids;
    if (all || asked[0]) ids.push_back(0);
    for (std::size_t e = 0; e < kEntries.size(); ++e) {
        if (all || asked[e + 1]) ids.push_back(kEntries[e].id);
    }
    return ids;
}

// Makes the reply to `call`, lets `fill` write its body and sends it. If a step fails nothing is
// sent, and the negative result goes back to sd-bus, which answers the caller with an error.
// `fill` runs before this returns, so it may capture locals by reference.
int reply_with(sd_bus_message* call, const std::function<int(sd_bus_message*)>& fill) {
    sd_bus_message* raw = nullptr;
    int r = sd_bus_message_new_method_return(call, &raw);
    // Takes ownership at once, so the reply is released on the failing paths too.
    const Message reply(raw);
    if (r >= 0) r = fill(raw);
    // With a null bus the message goes out on the connection it was made for.
    if (r >= 0) r = sd_bus_send(nullptr, raw, nullptr);
    return r;
}

int get_layout(sd_bus_message* m, void*, sd_bus_error* error) {
    std::int32_t parent = 0;
    std::int32_t depth = -1;
    if (int r = sd_bus_message_read(m, "ii", &parent, &depth); r < 0) return r;
    // Has to come before append_item(), which looks up the entry without a check. An entry may be
    // the parent as well; it is then sent alone, with no children.
    if (!known(parent)) return sd_bus_error_set(error, "com.canonical.dbusmenu.Error.UnknownId", "no such menu item");
    return reply_with(m, [&](sd_bus_message* reply) {
        const int r = sd_bus_message_append(reply, "u", kRevision);
        return r < 0 ? r : append_item(reply, parent, depth);
    });
}

// Writes one (id, properties) structure for each id from asked_items(), in the menu's order and
// not the caller's.
int get_group_properties(sd_bus_message* m, void*, sd_bus_error*) {
    const std::vector<std::int32_t> ids = asked_items(m);
    return reply_with(m, [&](sd_bus_message* reply) {
        int r = sd_bus_message_open_container(reply, 'a', "(ia{sv})");
        for (const std::int32_t id : ids) {
            if (r < 0) continue;
            r = sd_bus_message_open_container(reply, 'r', "ia{sv}");
            if (r >= 0) r = sd_bus_message_append(reply, "i", id);
            if (r >= 0) r = append_properties(reply, id);
            if (r >= 0) r = sd_bus_message_close_container(reply);
        }
        return r < 0 ? r : sd_bus_message_close_container(reply);
    });
}

int get_property(sd_bus_message* m, void*, sd_bus_error* error) {
    std::int32_t id = 0;
    const char* name = nullptr;
    if (int r = sd_bus_message_read(m, "is", &id, &name); r < 0) return r;
    const Entry* e = entry(id);
    // "label" is the only property given singly. The root has no entry, so it ends in the same
    // error.
    if (e == nullptr || std::strcmp(name, "label") != 0) {
        return sd_bus_error_set(error, "com.canonical.dbusmenu.Error.UnknownProperty", "no such property");
    }
    return sd_bus_reply_method_return(m, "v", "s", _(e->label));
}

// One event: its item, its kind, and data and time that are of no use here.
int read_event(sd_bus_message* m, std::int32_t& id, const char*& kind) {
    int r = sd_bus_message_read(m, "is", &id, &kind);
    // The data and the time must be passed over: event_group() leaves the structure afterwards,
    // and sd-bus refuses to leave one that is not read to its end.
    if (r >= 0) r = sd_bus_message_skip(m, "vu");
    return r;
}

// Other kinds of event are dropped without an error, and the caller still gets its normal reply.
void handle_event(const StatusMenu& menu, std::int32_t id, const char* kind) {
    if (std::strcmp(kind, "clicked") == 0) menu.click(id);
}

int event(sd_bus_message* m, void* menu, sd_bus_error*) {
    std::int32_t id = 0;
    const char* kind = nullptr;
    if (int r = read_event(m, id, kind); r < 0) return r;
    handle_event(*static_cast<const StatusMenu*>(menu), id, kind);
    return sd_bus_reply_method_return(m, "");
}

// Entering a structure returns 0 at the end of the array, which ends the loop without an error.
// Events are handled as they are read, so clicks before a malformed one have already been passed
// on when the call fails.
int event_group(sd_bus_message* m, void* menu, sd_bus_error*) {
    int r = sd_bus_message_enter_container(m, 'a', "(isvu)");
    while (r >= 0 && (r = sd_bus_message_enter_container(m, 'r', "isvu")) > 0) {
        std::int32_t id = 0;
        const char* kind = nullptr;
        if ((r = read_event(m, id, kind)) < 0) break;
        handle_event(*static_cast<const StatusMenu*>(menu), id, kind);
        r = sd_bus_message_exit_container(m);
    }
    if (r < 0) return r;
    return sd_bus_reply_method_return(m, "ai", 0);
}

// False tells the tray that the menu needs no update before it is shown, as the layout is
// constant.
int about_to_show(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "b", 0); }

int about_to_show_group(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "aiai", 0, 0);
}

int get_version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    // The u suffix matters: the value goes through variable arguments and must have the type that
    // "u" names.
    return sd_bus_message_append(reply, "u", 3u);
}

int get_direction(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "ltr");
}

int get_status(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "normal");
}

int get_theme_path(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "as", 0);
}

// sd-bus compares a call's arguments with the input signature before the handler runs, so the
// signatures here and the types read in the handlers must change together. The table is used in
// place and must outlive the exported object.
const sd_bus_vtable kMenuVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Version", "u", get_version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("TextDirection", "s", get_direction, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", get_status, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "as", get_theme_path, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("GetLayout", "iias", "u(ia{sv}av)", get_layout, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetGroupProperties", "aias", "a(ia{sv})", get_group_properties, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetProperty", "is", "v", get_property, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Event", "isvu", "", event, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("EventGroup", "a(isvu)", "ai", event_group, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AboutToShow", "i", "b", about_to_show, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AboutToShowGroup", "ai", "aiai", about_to_show_group, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("ItemsPropertiesUpdated", "a(ia{sv})a(ias)", 0),
    SD_BUS_SIGNAL("LayoutUpdated", "ui", 0),
    SD_BUS_SIGNAL("ItemActivationRequested", "iu", 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

// `this` becomes the handlers' data pointer, which is why a menu is not copied. If the export
// fails, object_ stays empty and no event arrives.
StatusMenu::StatusMenu(Bus& bus, std::function<void(TrayRequest)> clicked) : clicked_(std::move(clicked)) {
    sd_bus_slot* slot = nullptr;
    if (sd_bus_add_object_vtable(bus.get(), &slot, kMenuPath, kInterface, kMenuVtable, this) >= 0) object_ = Slot(slot);
}

// The root and unknown ids do nothing. The callback runs inside the bus's processing, before the
// caller gets its reply, so it should be brief; the tray item's only queues the request.
void StatusMenu::click(std::int32_t id) const {
    if (const Entry* e = entry(id)) clicked_(e->request);
}

}  // namespace desktop
