#include "history/phase_tracker.h"

#include <algorithm>

#include "history/calendar.h"

namespace history {

namespace {

using pomodoro::PomodoroState;

// The full length of the cycle's phase: its configured length, or more when more was left.
std::uint32_t planned_length(const pomodoro::Pomodoro& p, const pomodoro::Configs& configs) {
    const std::uint32_t configured = pomodoro::phase_secs(configs[pomodoro::index(p.activity)], p.phase);
    return std::max(configured, p.remaining_secs);
}

// What was left of the phase when it ended. An idle or paused cycle with nothing left has not
// loaded its phase yet: all of it is left.
std::uint32_t left_at_end(const pomodoro::Pomodoro& p, PhaseEnd how, std::uint32_t planned) {
    if (how == PhaseEnd::RanOut) return 0;
    if (p.remaining_secs == 0 && p.state != PomodoroState::Running) return planned;
    return p.remaining_secs;
}

clocks::WallTime earlier(clocks::WallTime t, std::uint32_t secs) {
    return {t.unix_secs - static_cast<std::int64_t>(secs), t.local_secs - static_cast<std::int64_t>(secs)};
}

}  // namespace

bool PhaseTracker::is_open(const pomodoro::Pomodoro& p) const {
    return open_ && open_->activity == p.activity && open_->phase == p.phase;
}

void PhaseTracker::running(const pomodoro::Pomodoro& p, const pomodoro::Configs& configs, clocks::WallTime now) {
    if (p.state != PomodoroState::Running || is_open(p)) return;
    const std::uint32_t planned = planned_length(p, configs);
    open_ = Open{p.activity, p.phase, planned, earlier(now, planned - p.remaining_secs)};
}

std::optional<PhaseRow> PhaseTracker::ended(const pomodoro::Pomodoro& p, const pomodoro::Configs& configs,
                                            PhaseEnd how, clocks::WallTime now) {
    const std::optional<Open> open = is_open(p) ? open_ : std::nullopt;
    open_.reset();

    const std::uint32_t planned = open ? std::max(open->planned_secs, p.remaining_secs) : planned_length(p, configs);
    const std::uint32_t ran = planned - std::min(left_at_end(p, how, planned), planned);
    if (ran < kMinimumRunSecs) return std::nullopt;

    clocks::WallTime started = open ? open->started : earlier(now, ran);
    if (started.unix_secs > now.unix_secs) started = now;  // the wall clock was set back meanwhile
    PhaseRow row;
    row.activity = p.activity;
    row.phase = p.phase;
    row.started = started.unix_secs;
    row.ended = now.unix_secs;
    row.local_date = date_text(clocks::local_day(started.local_secs));
    row.planned_secs = planned;
    row.ran_secs = ran;
    row.outcome = how == PhaseEnd::RanOut ? Outcome::RanOut : Outcome::Skipped;
    return row;
}

}  // namespace history
