#pragma once

#include "host/desktop.h"

namespace record {
class VesperlyApp;
}

namespace program {

// The desktop's help with the user's focus follows the cycle: while a work phase runs, other media
// players are paused ("Pause other players") and other programs' notifications are held back
// ("Quiet during work"); whatever stops it running lets them go. The clock step calls both, in
// this order around the notifications a step raises, so that a notification of the program's own
// is never caught by the quiet: a phase that ends lets go before its notification goes out, a
// work phase that starts holds only after it.

// Lets go of what is no longer wanted; holds nothing new.
void let_focus_go(record::VesperlyApp& app, host::Desktop& desktop);

// Brings the desktop to what is wanted now.
void keep_focus(record::VesperlyApp& app, host::Desktop& desktop);

// What the cycle and the settings want of the desktop now.
host::FocusWanted focus_wanted(const record::VesperlyApp& app);

// Takes what the desktop made of `wanted` into the record: a change of the banners to restore is
// written at once.
void take_focus_kept(record::VesperlyApp& app, const host::FocusWanted& wanted, const host::FocusKept& kept);

}  // namespace program
