/*
 * Advances the running timers in one pass, in place, and collects the indices of those that reach
 * zero.
 */
#include "timers/count_down.h"

namespace timers {

std::vector<std::size_t> count_down(std::vector<model::Timer>& timers, std::uint32_t whole) {
    std::vector<std::size_t> finished;
    if (whole == 0) return finished;
    for (std::size_t i = 0; i < timers.size(); ++i) {
        model::Timer& timer = timers[i];
        if (timer.state != model::TimerState::Running) continue;
        if (timer.remaining_secs > whole) {
            timer.remaining_secs -= whole;
        } else {
            // Exactly enough also finishes: with `whole` at 5, timers with 5 or 3 seconds left end
            // here.
            timer.remaining_secs = 0;
            timer.state = model::TimerState::Finished;
            finished.push_back(i);
        }
    }
    return finished;
}

}  // namespace timers
