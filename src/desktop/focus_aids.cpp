/*
 * Compares what is wanted with what the players and the notification quiet hold now, and asks the
 * desktop only for the difference.
 */
#include "desktop/focus_aids.h"

#include <utility>

namespace desktop {

FocusAids::FocusAids(Bus& bus, diagnostics::FailureLog& failures, NotificationQuiet::Options options,
                     bool banners_held)
    : players_(bus), quiet_(bus, failures, std::move(options), banners_held) {}

bool FocusAids::keep(const Wanted& wanted) {
    const bool players_change = wanted.players_paused != players_.holding();
    const bool quiet_change = wanted.quiet != quiet_.holding();
    // Looked for only while the way is Unknown, so repeated calls do not search again.
    const bool look = wanted.quiet_asked && quiet_.way() == NotificationQuiet::Way::Unknown;
    if (players_change) {
        if (wanted.players_paused) {
            players_.pause_playing();
        } else {
            players_.resume_paused();
        }
    }
    if (quiet_change) {
        if (wanted.quiet) {
            quiet_.hold();
        } else {
            quiet_.release();
        }
    }
    if (look) quiet_.find_way();
    // Read after the steps above, so settling they may have begun gets upkeep in this call.
    const bool settling = quiet_.settling();
    if (settling) quiet_.upkeep();
    return players_change || quiet_change || look || settling;
}

}  // namespace desktop
