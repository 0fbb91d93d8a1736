#pragma once

#include <cstdint>

#include "model/timer.h"
#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// The Timers tab: search, filters, the timer cards and the New timer editor.
void show_timers(record::VesperlyApp& app, kit::Ui& ui);

// The row of the four filter buttons.
void show_timer_controls(record::VesperlyApp& app, kit::Ui& ui);

// What a card's buttons did this frame.
struct CardOutcome {
    bool deleted = false;
    bool changed = false;  // started, paused or reset
};

// One timer card, `width` points wide.
CardOutcome timer_card(kit::Ui& ui, model::Timer& timer, float width);

// Creates a timer from the New timer editor's fields, stamped `created_at` (Unix seconds). A zero
// duration creates nothing and leaves the fields as they are; otherwise the fields return to an
// empty label and 0:05:00. Returns true when a timer was added.
bool add_timer(record::VesperlyApp& app, std::int64_t created_at);

}  // namespace ui
