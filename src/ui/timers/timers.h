#pragma once

#include "model/timer.h"

namespace i18n {
class ClockFormat;
}  // namespace i18n
#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The Timers tab: search and filters that stay in place, the list of timer cards that scrolls
// below them, the bar that undoes a delete, and the tab's editor.
void show_timers(record::VesperlyApp& app, kit::Ui& ui);

// The row of the four filter buttons.
void show_timer_controls(record::VesperlyApp& app, kit::Ui& ui);

// What a card's controls did this frame.
struct CardOutcome {
    bool deleted = false;
    bool changed = false;  // started, paused or reset
    bool edit = false;     // its label, created line or time was clicked
};

// One timer card, `width` points wide. With `focus`, its first control takes the keyboard focus.
CardOutcome timer_card(kit::Ui& ui, model::Timer& timer, const i18n::ClockFormat& clock, float width, bool focus = false);

}  // namespace ui
