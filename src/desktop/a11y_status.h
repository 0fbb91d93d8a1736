#pragma once

#include <string>

#include "desktop/bus.h"

namespace desktop {

// Whether the desktop wants the program's accessible tree: a screen reader (or another assistive
// technology) runs, as org.a11y.Status on the session bus's org.a11y.Bus says (IsEnabled or
// ScreenReaderEnabled). It is asked without waiting and followed as it changes; until the answer
// comes, and without the service, it is off. Only the owner of org.a11y.Bus is believed.
class A11yStatus {
public:
    explicit A11yStatus(Bus& bus);
    ~A11yStatus();
    A11yStatus(const A11yStatus&) = delete;
    A11yStatus& operator=(const A11yStatus&) = delete;

    bool enabled() const { return is_enabled_ || screen_reader_; }

private:
    friend struct A11yStatusCalls;
    void ask_owner();
    void ask_status();

    Bus& bus_;
    std::string owner_;  // the unique name that owns org.a11y.Bus; empty while none does
    bool is_enabled_ = false;
    bool screen_reader_ = false;
    Slot owner_match_;
    Slot properties_match_;
    Slot owner_call_;
    Slot status_call_;
};

}  // namespace desktop
