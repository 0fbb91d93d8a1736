#pragma once

#include <cstdint>

#include "model/timer.h"
#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// Opens the Timers tab's editor on a new timer ("New timer", the last fields entered).
void open_new_timer(record::VesperlyApp& app);
// Opens the Timers tab's editor on an existing timer ("Edit timer"), filled with its values.
void open_timer_edit(record::VesperlyApp& app, const model::Timer& timer);

// Closes the editor (its Cancel, Escape); a sound it was playing stops.
void close_timer_editor(record::VesperlyApp& app);
// The New timer or Edit timer window, while the Timers tab's editor is open.
void show_timer_editor(record::VesperlyApp& app, kit::Ui& ui);

// Adds a timer made from the New timer editor's fields (see timers::make_timer), stamped
// `created_at` (Unix seconds). A zero duration adds nothing and leaves the fields as they are;
// otherwise they return to an empty label and timers::kNewTimerSecs. Returns true when a timer
// was added.
bool add_timer(record::VesperlyApp& app, std::int64_t created_at);

// Saves the Edit timer window's fields into its timer (see timers::edit_timer); false when the
// timer is gone or the duration is 0:00:00, which change nothing.
bool save_timer_edit(record::VesperlyApp& app);

}  // namespace ui
