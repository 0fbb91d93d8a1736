#pragma once

#include "desktop/bus.h"
#include "desktop/media_players.h"
#include "desktop/notification_quiet.h"
#include "diagnostics/failure_log.h"

namespace desktop {

// What the desktop does for the user's focus while a work phase runs: other media players paused,
// other programs' notifications held back, each by its own switch. keep() is told at every step
// what is wanted and acts on changes only: players are paused when a work phase starts running
// (or the switch goes on during one) and played again when it stops running for any reason
// (paused, reset, skipped, run out, the activity changed) or the switch goes off. With both
// switches off nothing at all goes on the bus.
class FocusAids {
public:
    struct Wanted {
        bool players_paused = false;  // a work phase runs and "Pause other players" is on
        bool quiet = false;           // a work phase runs and "Quiet during work" is on
        bool quiet_asked = false;     // "Quiet during work" is on: find out whether it can be had
    };

    // `banners_held`: the document says GNOME's banners are still off by this program's doing.
    FocusAids(Bus& bus, diagnostics::FailureLog& failures, NotificationQuiet::Options options, bool banners_held);

    // True when it asked something of the desktop (calls are queued on the bus).
    bool keep(const Wanted& wanted);

    NotificationQuiet::Way quiet_way() const { return quiet_.way(); }
    // GNOME's banners are off by this program's doing: the document keeps it.
    bool banners_held() const { return quiet_.banners_held(); }
    // The quiet is being lifted: the program's own notifications wait for it.
    bool lifting() const { return quiet_.lifting(); }
    // Something is under way that keep() must be called again for soon (a helper program runs).
    bool settling() const { return quiet_.settling(); }
    const MediaPlayers& players() const { return players_; }
    MediaPlayers& players() { return players_; }

private:
    MediaPlayers players_;
    NotificationQuiet quiet_;
};

}  // namespace desktop
