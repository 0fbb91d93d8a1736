#pragma once

#include "desktop/bus.h"
#include "desktop/name_owner.h"

namespace desktop {

// Whether the desktop wants the program's accessible tree: a screen reader (or another assistive
// technology) runs, as org.a11y.Status on the session bus's org.a11y.Bus says (IsEnabled or
// ScreenReaderEnabled). It is asked without waiting, again whenever the name changes hands, and
// followed as it changes; until the answer comes, and without the service, it is off. Only the
// owner of org.a11y.Bus is believed.
class A11yStatus {
public:
    explicit A11yStatus(Bus& bus);
    A11yStatus(const A11yStatus&) = delete;
    A11yStatus& operator=(const A11yStatus&) = delete;

    bool enabled() const { return is_enabled_ || screen_reader_; }

private:
    friend struct A11yStatusCalls;
    void owner_changed();

    Bus& bus_;
    bool is_enabled_ = false;
    bool screen_reader_ = false;
    Slot properties_match_;
    Slot status_call_;
    NameOwner owner_;  // last: its first answer may come at once and asks for the status
};

}  // namespace desktop
