#pragma once

#include "model/timer.h"

namespace timers {

// Pauses a running timer; otherwise starts it, first loading the full duration when nothing
// remains (a finished timer runs its whole duration again).
void start_or_pause(model::Timer& timer);

// Back to Idle with the full duration.
void reset(model::Timer& timer);

}  // namespace timers
