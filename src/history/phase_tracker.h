#pragma once

#include <cstdint>
#include <optional>

#include "clocks/wall_time.h"
#include "history/phase_row.h"
#include "pomodoro/records.h"

namespace history {

// A phase that counted down for less than this leaves no row, whatever ended it.
inline constexpr std::uint32_t kMinimumRunSecs = 60;

// What ended the current phase.
enum class PhaseEnd : std::uint8_t {
    RanOut,           // the countdown reached 0
    Skipped,          // "Skip"
    Reset,            // "Reset"
    ActivityChanged,  // the activity switcher or the chain editor chose an activity
};

// Turns what the cycle does into rows of the history. The frame tells it when the cycle runs and
// when a phase ends; it remembers when the current phase first ran, nothing else.
//
// The seconds a phase ran are its planned length less what was left when it ended: the countdown
// stands still while the cycle is paused or idle, so pauses are never counted. A flow (Flowtime's
// work phase) ran for the time worked, which is also its planned length. A phase that was
// already under way when the program started (the cycle is kept in the settings) counts the
// seconds it ran before as well; its start is then taken to be that many seconds before the
// program first saw it run (or before its end, when it never ran in this run).
class PhaseTracker {
public:
    // The cycle `p` is Running at `now`. The first call for a phase notes when it started; later
    // calls for the same phase (after a pause, or one call every clock step) change nothing.
    void running(const pomodoro::Pomodoro& p, const pomodoro::Configs& configs, clocks::WallTime now,
                 pomodoro::FocusStyle style = pomodoro::FocusStyle::Pomodoro);

    // The current phase ended at `now` in the way `how`; `p` is the cycle as it stood just before
    // (before advance, skip_phase, reset_cycle or select_activity changed it). Returns the row to
    // keep, or nullopt when the phase ran for less than a minute. Reset and a change of activity
    // are recorded as skipped; a flow ended with Skip has come to its end and is recorded as run
    // out.
    std::optional<PhaseRow> ended(const pomodoro::Pomodoro& p, const pomodoro::Configs& configs, PhaseEnd how,
                                  clocks::WallTime now, pomodoro::FocusStyle style = pomodoro::FocusStyle::Pomodoro);

private:
    struct Open {
        pomodoro::Activity activity;
        pomodoro::Phase phase;
        std::uint32_t planned_secs;  // 0 for a flow: its length is known only when it ends
        clocks::WallTime started;
    };
    struct Length {
        std::uint32_t planned;
        std::uint32_t ran;
    };
    static Length length_at_end(const pomodoro::Pomodoro& p, const pomodoro::Configs& configs, PhaseEnd how,
                                pomodoro::FocusStyle style, std::uint32_t planned_at_start);
    bool is_open(const pomodoro::Pomodoro& p) const;

    std::optional<Open> open_;

public:
    // What it remembers (the phase that runs, and since when), for another run of the program to
    // go on from.
    using Noted = Open;
    const std::optional<Noted>& noted() const { return open_; }
    void go_on_from(std::optional<Noted> noted) { open_ = std::move(noted); }
};

}  // namespace history
