/*
 * Exports a StatusNotifierItem object and registers it with the tray's watcher through a chain of
 * queued calls. The constructor exports the object and asks for a bus name, name_taken() settles
 * service_, register_with_watcher() sends it, and registered() keeps the outcome; a change of
 * watcher enters the chain again at the registration. Clicks on the icon and choices in the menu
 * both end in ask(), which fills requests_ until take_requests() empties it. The item's address is
 * the callbacks' data pointer, so it must not move.
 */
#include "desktop/status_item.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "desktop/app_id.h"
#include "desktop/status_menu.h"

namespace desktop {

namespace {

constexpr const char* kInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kTitle = "Vesperly";
constexpr const char* kIconName = kAppId;
// Handed to failed() and succeeded() alike, so that both speak of the same failure.
constexpr const char* kTrayFailure = "the tray icon was not shown";

}  // namespace

// The bus's callbacks, which reach into the item.
struct StatusItemCalls {
    static StatusItem& item(void* data) { return *static_cast<StatusItem*>(data); }

    // One getter serves the nine "s" properties of the table and tells them apart by name. A
    // property without a case here, such as OverlayIconName, answers with the initial value: a
    // getter has to append one value of the declared type in any case.
    static int string_property(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void*,
                               sd_bus_error*) {
        const char* value = "";
        if (std::strcmp(property, "Category") == 0) value = "ApplicationStatus";
        if (std::strcmp(property, "Id") == 0) value = kAppId;
        if (std::strcmp(property, "Title") == 0) value = kTitle;
        if (std::strcmp(property, "Status") == 0) value = "Active";
        if (std::strcmp(property, "IconName") == 0) value = kIconName;
        return sd_bus_message_append(reply, "s", value);
    }
    static int window_id(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
        return sd_bus_message_append(reply, "i", 0);
    }
    // The 0 is the number of array elements that follow, so no further arguments are read.
    static int no_pixmaps(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
        return sd_bus_message_append(reply, "a(iiay)", 0);
    }
    // Writes each picture as a structure of width, height and bytes; a picture of 2 by 1 pixels
    // carries 2, 1 and 8 bytes. The first error stays in r and skips the steps after it. With no
    // pictures the array is still opened and closed, which gives a valid empty array.
    static int icon_pixmaps(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data,
                            sd_bus_error*) {
        int r = sd_bus_message_open_container(reply, 'a', "(iiay)");
        for (const IconPixmap& p : item(data).icon_) {
            if (r >= 0) r = sd_bus_message_open_container(reply, 'r', "iiay");
            if (r >= 0) r = sd_bus_message_append(reply, "ii", p.width, p.height);
            if (r >= 0) r = sd_bus_message_append_array(reply, 'y', p.argb.data(), p.argb.size());
            if (r >= 0) r = sd_bus_message_close_container(reply);
        }
        if (r >= 0) r = sd_bus_message_close_container(reply);
        return r;
    }
    // The fields are the icon's name, the pictures (0 of them), the title and the text. tooltip_
    // is read at the moment of the call, so the tray gets the latest text.
    static int tooltip(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data, sd_bus_error*) {
        return sd_bus_message_append(reply, "(sa(iiay)ss)", kIconName, 0, kTitle, item(data).tooltip_.c_str());
    }
    static int is_menu(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
        return sd_bus_message_append(reply, "b", 0);
    }
    // The path must be the one StatusMenu exports its object at, hence the shared constant.
    static int menu(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
        return sd_bus_message_append(reply, "o", StatusMenu::kMenuPath);
    }

    // Serves both Activate and SecondaryActivate. The two coordinates are left unread, and the
    // request is only queued here; the program acts on it after take_requests().
    static int activate(sd_bus_message* m, void* data, sd_bus_error*) {
        item(data).ask(TrayRequest::Show);
        return sd_bus_reply_method_return(m, "");
    }
    // The menu is exported; a tray that asks the item to show it itself gets nothing more.
    static int ignore(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, ""); }

    // Runs when the bus has answered the request for the name. service_ has to be final before the
    // registration, since that sends it to the watcher.
    static int name_taken(sd_bus_message* reply, void* data, sd_bus_error*) {
        StatusItem& self = item(data);
        if (sd_bus_message_is_method_error(reply, nullptr) > 0) {
            // Known by the connection's own name instead.
            const char* unique = nullptr;
            if (sd_bus_get_unique_name(self.bus_.get(), &unique) >= 0) self.service_ = unique;
        }
        // Set after an error too: until it is true, register_with_watcher() returns without
        // sending anything.
        self.named_ = true;
        self.register_with_watcher();
        return 0;
    }
    // Takes the watcher's answer. A call that timed out also arrives as an error reply, so it
    // counts as refused and goes to the failure log, while the two errors for a missing watcher
    // only leave registered_ false.
    static int registered(sd_bus_message* reply, void* data, sd_bus_error*) {
        StatusItem& self = item(data);
        const bool refused = sd_bus_message_is_method_error(reply, nullptr) > 0;
        self.registered_ = !refused;
        // No watcher: no tray to show the item in, which is no fault.
        if (refused && sd_bus_message_is_method_error(reply, SD_BUS_ERROR_SERVICE_UNKNOWN) <= 0 &&
            sd_bus_message_is_method_error(reply, SD_BUS_ERROR_NAME_HAS_NO_OWNER) <= 0) {
            // The name and the message may each be null, which std::string must not be built from;
            // the log gets "name: message" with an empty part for a null one.
            const sd_bus_error* error = sd_bus_message_get_error(reply);
            self.failures_.failed(kTrayFailure, std::string(error != nullptr && error->name != nullptr ? error->name : "") +
                                                    ": " +
                                                    (error != nullptr && error->message != nullptr ? error->message : ""));
        } else if (!refused) {
            self.failures_.succeeded(kTrayFailure);
        }
        return 0;
    }
};

namespace {

// sd-bus keeps a pointer to this table, so it must live as long as the object is exported. ToolTip
// is the one property not marked constant, because set_tooltip() changes it; a property that
// starts to change needs its CONST flag replaced. The signature of a method is checked by sd-bus
// before its handler runs.
const sd_bus_vtable kItemVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Category", "s", StatusItemCalls::string_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Id", "s", StatusItemCalls::string_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Title", "s", StatusItemCalls::string_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", StatusItemCalls::string_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconName", "s", StatusItemCalls::string_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "s", StatusItemCalls::string_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("OverlayIconName", "s", StatusItemCalls::string_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AttentionIconName", "s", StatusItemCalls::string_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AttentionMovieName", "s", StatusItemCalls::string_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("WindowId", "i", StatusItemCalls::window_id, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconPixmap", "a(iiay)", StatusItemCalls::icon_pixmaps, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("OverlayIconPixmap", "a(iiay)", StatusItemCalls::no_pixmaps, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AttentionIconPixmap", "a(iiay)", StatusItemCalls::no_pixmaps, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", StatusItemCalls::tooltip, 0, SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION),
    SD_BUS_PROPERTY("ItemIsMenu", "b", StatusItemCalls::is_menu, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Menu", "o", StatusItemCalls::menu, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("Activate", "ii", "", StatusItemCalls::activate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SecondaryActivate", "ii", "", StatusItemCalls::activate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ContextMenu", "ii", "", StatusItemCalls::ignore, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Scroll", "is", "", StatusItemCalls::ignore, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("NewTitle", "", 0),
    SD_BUS_SIGNAL("NewIcon", "", 0),
    SD_BUS_SIGNAL("NewAttentionIcon", "", 0),
    SD_BUS_SIGNAL("NewOverlayIcon", "", 0),
    SD_BUS_SIGNAL("NewToolTip", "", 0),
    SD_BUS_SIGNAL("NewStatus", "s", 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

// The process id makes the name differ between running programs: process 4242 asks for
// "org.kde.StatusNotifierItem-4242-1". The menu's and the watcher's callbacks capture this, so
// both are members and end with the item.
StatusItem::StatusItem(Bus& bus, diagnostics::FailureLog& failures, std::vector<IconPixmap> icon)
    : bus_(bus),
      failures_(failures),
      service_("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1"),
      icon_(std::move(icon)),
      menu_(std::make_unique<StatusMenu>(bus, [this](TrayRequest r) { ask(r); })),
      // A watcher that starts later (a panel restarted) gets the item too.
      watcher_(bus, kWatcher, [this] { watcher_changed(); }) {
    // The object is exported before the name is asked for, so a watcher that learns the name finds
    // the properties there to read.
    sd_bus* b = bus_.get();
    sd_bus_slot* slot = nullptr;
    if (sd_bus_add_object_vtable(b, &slot, kItemPath, kInterface, kItemVtable, this) >= 0) item_object_ = Slot(slot);
    // Registered once the name is ours (or known to be not to be had).
    slot = nullptr;
    if (sd_bus_request_name_async(b, &slot, service_.c_str(), 0, &StatusItemCalls::name_taken, this) >= 0) {
        name_request_ = Slot(slot);
    }
}

// Defined here, where StatusMenu is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
StatusItem::~StatusItem() = default;

// When the watcher goes, only the flag falls; the exported object and the name stay, ready to be
// registered with the next one.
void StatusItem::watcher_changed() {
    if (watcher_.owner().empty()) {
        registered_ = false;
    } else {
        register_with_watcher();
    }
}

// Show, Show, Quit, Show between two calls of take_requests() leave Show, Quit.
void StatusItem::ask(TrayRequest request) {
    // A request already waiting is not asked twice: a flood of clicks is one.
    if (std::find(requests_.begin(), requests_.end(), request) == requests_.end()) requests_.push_back(request);
}

// Called from name_taken() and from watcher_changed(), which may come in either order. A watcher
// seen before the name is settled sends nothing, and name_taken() then does it. While it is not
// yet known whether there is a watcher, the call is sent all the same, and registered() sorts out
// the error if there is none.
void StatusItem::register_with_watcher() {
    // Before the item's name is settled the watcher would be given a name that may change; a
    // watcher that is known to be absent has nobody to take it.
    if (!named_ || (watcher_.known() && watcher_.owner().empty())) return;
    sd_bus_slot* slot = nullptr;
    // The new slot replaces that of an earlier call, so an answer still due to the earlier one no
    // longer reaches registered().
    if (sd_bus_call_method_async(bus_.get(), &slot, kWatcher, kWatcherPath, kWatcher, "RegisterStatusNotifierItem",
                                 &StatusItemCalls::registered, this, "s", service_.c_str()) >= 0) {
        registration_ = Slot(slot);
    }
}

// An unchanged text sends no signal, so a caller may set it as often as it likes. The signal
// carries no text: the tray reads the ToolTip property again, which is why tooltip_ is stored
// first.
void StatusItem::set_tooltip(const std::string& text) {
    if (text == tooltip_) return;
    tooltip_ = text;
    sd_bus_emit_signal(bus_.get(), kItemPath, kInterface, "NewToolTip", "");
}

// Leaves an empty list behind, so a request already taken can be queued again by the next click.
std::vector<TrayRequest> StatusItem::take_requests() { return std::exchange(requests_, {}); }

}  // namespace desktop
