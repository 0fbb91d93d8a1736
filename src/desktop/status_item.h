#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/bus.h"
#include "desktop/name_owner.h"
#include "diagnostics/failure_log.h"

namespace desktop {

class StatusMenu;

// One size of the item's icon: ARGB32 pixels, each four bytes A, R, G, B (network byte order),
// not premultiplied, rows top to bottom.
struct IconPixmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> argb;
};

// What the user asked for through the tray item.
enum class TrayRequest : std::uint8_t { Show, Quit };

// The program's item in the desktop's tray: a StatusNotifierItem (org.kde.StatusNotifierItem,
// the protocol of KDE, Xfce, Cinnamon, and GNOME with the AppIndicator extension) with the icon, a
// tooltip and a menu ("Show Vesperly", "Quit") over com.canonical.dbusmenu. Clicking the icon
// shows the window. It is registered with the desktop's org.kde.StatusNotifierWatcher, and again
// whenever a watcher appears later (a panel restarted); where there is none nothing is shown and
// nothing is reported; a watcher that refuses it is told to the failure log. Nothing here waits: the bus owner's process() runs it.
class StatusItem {
public:
    static constexpr const char* kItemPath = "/StatusNotifierItem";

    // `icon` is the icon's pictures (IconPixmap), for a tray without the program's icon in the
    // theme (an uninstalled build, a desktop that does not look there).
    StatusItem(Bus& bus, diagnostics::FailureLog& failures, std::vector<IconPixmap> icon = {});
    ~StatusItem();
    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    // The text under the title in the tooltip (the next alarm, the running countdown); empty for
    // none. The tray hears of a change at once.
    void set_tooltip(const std::string& text);
    const std::string& tooltip() const { return tooltip_; }
    // What was asked since the last call, in order, each request once.
    std::vector<TrayRequest> take_requests();
    // Whether a watcher took the item (its last registration was answered).
    bool registered() const { return registered_; }
    // The item's name on the bus.
    const std::string& service() const { return service_; }

private:
    friend struct StatusItemCalls;
    void register_with_watcher();
    void watcher_changed();
    void ask(TrayRequest request);

    Bus& bus_;
    diagnostics::FailureLog& failures_;
    std::string service_;
    std::string tooltip_;
    std::vector<IconPixmap> icon_;
    std::vector<TrayRequest> requests_;
    bool registered_ = false;
    bool named_ = false;  // the item's name was had, or is known not to be had
    std::unique_ptr<StatusMenu> menu_;
    Slot item_object_;
    NameOwner watcher_;
    Slot name_request_;
    Slot registration_;
};

}  // namespace desktop
