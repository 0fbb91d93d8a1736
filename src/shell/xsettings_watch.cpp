/*
 * Keeps one cached answer, whether the desktop wants animations, in step with the settings manager
 * that owns a per-screen X selection. The constructor interns the atoms, registers the event
 * handler and then looks for an owner. From there x11_event sorts what arrives: a change of
 * manager goes through follow_owner, a change of its property straight to read_settings. Both
 * leave their result in animations_, and the handler reports only a difference in that.
 */
#include "shell/xsettings_watch.h"

#include <cstdint>
#include <span>
#include <string>

#include "desktop/xsettings.h"

// Last: it brings X11's macros.
#include <X11/Xlib.h>

namespace shell {

XSettingsWatch::XSettingsWatch(X11Events& x11) : x11_(x11) {
    Display* display = x11_.display();
    const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(display));
    selection_ = XInternAtom(display, selection.c_str(), False);
    settings_ = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    manager_ = XInternAtom(display, "MANAGER", False);
    x11_.select(x11_.root(), StructureNotifyMask);  // a new manager says MANAGER to the root
    // The handler holds this object's address and X11Events has no call to remove it, so the watch
    // must outlive event delivery.
    x11_.listen([this](const XEvent& event) { return x11_event(event); });
    follow_owner();
}

bool XSettingsWatch::x11_event(const XEvent& event) {
    const std::optional<bool> before = animations_;
    if (event.type == ClientMessage && event.xclient.window == x11_.root() && event.xclient.message_type == manager_ &&
        static_cast<unsigned long>(event.xclient.data.l[1]) == selection_) {
        follow_owner();
    } else if (owner_ != 0 && event.type == PropertyNotify && event.xproperty.window == owner_ &&
               event.xproperty.atom == settings_) {
        read_settings();
    } else if (owner_ != 0 && event.type == DestroyNotify && event.xdestroywindow.window == owner_) {
        follow_owner();
    } else {
        return false;
    }
    // A manager keeps its settings together in one property, so a changed font or theme is read
    // here too, but returns false.
    return animations_ != before;
}

void XSettingsWatch::follow_owner() {
    Display* display = x11_.display();
    owner_ = 0;
    animations_.reset();
    // The server is held while the owner is found and its events chosen, so that it cannot go in
    // between unseen; an owner that went before is an error ignored.
    x11_.without_errors([&] {
        XGrabServer(display);
        const Window owner = XGetSelectionOwner(display, selection_);
        if (owner != 0) XSelectInput(display, owner, PropertyChangeMask | StructureNotifyMask);
        XUngrabServer(display);
        owner_ = owner;
    });
    if (owner_ != 0) read_settings();
}

void XSettingsWatch::read_settings() {
    Display* display = x11_.display();
    std::optional<std::int32_t> enabled;
    x11_.without_errors([&] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // Xlib counts the requested length in 32-bit units: a limit of 4096 bytes would be asked
        // for as 1024.
        const long longs = static_cast<long>(desktop::kLongestXSettings / 4);
        if (XGetWindowProperty(display, owner_, settings_, 0, longs, False, settings_, &type, &format, &count, &after,
                               &data) == Success &&
            type == settings_ && format == 8 && data != nullptr) {
            enabled = desktop::xsettings_integer(std::span<const std::uint8_t>(data, count), "Gtk/EnableAnimations");
        }
        if (data != nullptr) XFree(data);
    });
    // Cleared first, so a failed read or an absent setting gives no answer instead of the old one.
    animations_.reset();
    if (enabled) animations_ = *enabled != 0;
}

}  // namespace shell
