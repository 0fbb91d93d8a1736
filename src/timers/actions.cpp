/*
 * Changes a timer's state in place and refills its remaining time where needed.
 */
#include "timers/actions.h"

namespace timers {

void start_or_pause(model::Timer& timer) {
    if (timer.state == model::TimerState::Running) {
        timer.state = model::TimerState::Paused;
        return;
    }
    // A paused timer with time left resumes from there.
    if (timer.remaining_secs == 0) timer.remaining_secs = timer.total_secs;
    timer.state = model::TimerState::Running;
}

void reset(model::Timer& timer) {
    timer.remaining_secs = timer.total_secs;
    timer.state = model::TimerState::Idle;
}

}  // namespace timers
