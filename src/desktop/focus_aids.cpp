#include "desktop/focus_aids.h"

#include <utility>

namespace desktop {

FocusAids::FocusAids(Bus& bus, diagnostics::FailureLog& failures, NotificationQuiet::Options options,
                     bool banners_held)
    : players_(bus), quiet_(bus, failures, std::move(options), banners_held) {}

void FocusAids::keep(const Wanted& wanted) {
    if (wanted.players_paused != players_.holding()) {
        if (wanted.players_paused) {
            players_.pause_playing();
        } else {
            players_.resume_paused();
        }
    }
    if (wanted.quiet != quiet_.holding()) {
        if (wanted.quiet) {
            quiet_.hold();
        } else {
            quiet_.release();
        }
    }
    if (wanted.quiet_asked) quiet_.find_way();
    if (quiet_.settling()) quiet_.upkeep();
}

}  // namespace desktop
