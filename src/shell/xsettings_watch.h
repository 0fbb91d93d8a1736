#pragma once

#include <optional>

#include "shell/x11_events.h"

namespace shell {

// The desktop's wish for animations as its XSETTINGS manager (GNOME's, Xfce's, xsettingsd) tells
// X11 clients: Gtk/EnableAnimations. Followed live: a change of the setting, a manager that goes
// or a new one that takes the selection (announced by MANAGER on the root window) is an X event
// that wakes the loop.
class XSettingsWatch {
public:
    explicit XSettingsWatch(X11Events& x11);
    XSettingsWatch(const XSettingsWatch&) = delete;
    XSettingsWatch& operator=(const XSettingsWatch&) = delete;

    // Whether the desktop's animations are on; nothing without a manager or the setting.
    std::optional<bool> animations() const { return animations_; }

private:
    bool x11_event(const union _XEvent& event);
    // Finds the selection's owner and hears of its changes and its end; reads its settings.
    void follow_owner();
    void read_settings();

    X11Events& x11_;
    unsigned long selection_ = 0;  // _XSETTINGS_S<screen>
    unsigned long settings_ = 0;   // _XSETTINGS_SETTINGS
    unsigned long manager_ = 0;    // MANAGER
    X11Events::WindowId owner_ = 0;
    std::optional<bool> animations_;
};

}  // namespace shell
