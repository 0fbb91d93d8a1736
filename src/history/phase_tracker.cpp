#include "history/phase_tracker.h"

#include <algorithm>

#include "history/calendar.h"
#include "pomodoro/engine.h"

namespace history {

namespace {

using pomodoro::PomodoroState;

// The full length of the cycle's phase: its planned length, or more when more was left.
std::uint32_t planned_length(const pomodoro::Pomodoro& p, const pomodoro::Configs& configs,
                             pomodoro::FocusStyle style) {
    return std::max(pomodoro::planned_secs(p, configs, style), p.remaining_secs);
}

// What was left of the phase when it ended. An idle or paused cycle with nothing left has not
// loaded its phase yet: all of it is left.
std::uint32_t left_at_end(const pomodoro::Pomodoro& p, PhaseEnd how, std::uint32_t planned) {
    if (how == PhaseEnd::RanOut) return 0;
    if (p.remaining_secs == 0 && p.state != PomodoroState::Running) return planned;
    return p.remaining_secs;
}

// Whether the phase came to its end rather than being cut short: a countdown that ran out, or a
// flow ended with Skip, which is how a flow ends.
bool finished(const pomodoro::Pomodoro& p, PhaseEnd how, pomodoro::FocusStyle style) {
    if (pomodoro::counts_up(p, style)) return how == PhaseEnd::Skipped;
    return how == PhaseEnd::RanOut;
}

clocks::WallTime earlier(clocks::WallTime t, std::uint32_t secs) {
    return {t.unix_secs - static_cast<std::int64_t>(secs), t.local_secs - static_cast<std::int64_t>(secs)};
}

}  // namespace

// How long the phase was planned to be and how long it ran, when it ends in the way `how`. A
// countdown's planned length is the one it had when it first ran (`planned_at_start`, 0 when not
// known or when it began as a flow), or more when more was left.
PhaseTracker::Length PhaseTracker::length_at_end(const pomodoro::Pomodoro& p, const pomodoro::Configs& configs,
                                                 PhaseEnd how, pomodoro::FocusStyle style,
                                                 std::uint32_t planned_at_start) {
    if (pomodoro::counts_up(p, style)) return {p.worked_secs, p.worked_secs};
    const std::uint32_t planned = planned_at_start > 0 ? std::max(planned_at_start, p.remaining_secs)
                                                       : planned_length(p, configs, style);
    return {planned, planned - std::min(left_at_end(p, how, planned), planned)};
}

bool PhaseTracker::is_open(const pomodoro::Pomodoro& p) const {
    return open_ && open_->activity == p.activity && open_->phase == p.phase;
}

void PhaseTracker::running(const pomodoro::Pomodoro& p, const pomodoro::Configs& configs, clocks::WallTime now,
                           pomodoro::FocusStyle style) {
    if (p.state != PomodoroState::Running || is_open(p)) return;
    if (pomodoro::counts_up(p, style)) {
        open_ = Open{p.activity, p.phase, 0, earlier(now, p.worked_secs)};
        return;
    }
    const std::uint32_t planned = planned_length(p, configs, style);
    open_ = Open{p.activity, p.phase, planned, earlier(now, planned - p.remaining_secs)};
}

std::optional<PhaseRow> PhaseTracker::ended(const pomodoro::Pomodoro& p, const pomodoro::Configs& configs,
                                            PhaseEnd how, clocks::WallTime now, pomodoro::FocusStyle style) {
    const bool was_open = is_open(p);
    const Length length = length_at_end(p, configs, how, style, was_open ? open_->planned_secs : 0);
    clocks::WallTime started = was_open ? open_->started : earlier(now, length.ran);
    open_.reset();
    if (length.ran < kMinimumRunSecs) return std::nullopt;

    if (started.unix_secs > now.unix_secs) started = now;  // the wall clock was set back meanwhile
    PhaseRow row;
    row.activity = p.activity;
    row.phase = p.phase;
    row.started = started.unix_secs;
    row.ended = now.unix_secs;
    row.local_date = date_text(clocks::local_day(started.local_secs));
    row.planned_secs = length.planned;
    row.ran_secs = length.ran;
    row.outcome = finished(p, how, style) ? Outcome::RanOut : Outcome::Skipped;
    return row;
}

}  // namespace history
