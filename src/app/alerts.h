#pragma once

#include "app/clock_events.h"
#include "app/desktop.h"
#include "audio/audio.h"

namespace app {

// Every sound and notification the clocks cause, from one place: the chime of a phase that ended;
// one timer chime however many timers finished, and a notification for each ("Timer finished:
// Tea"); a notification for each alarm that began ringing ("Alarm 07:30" with its label) and one
// request for attention; the alarm's repeating sound from the first ring until the last one ends.
void raise_alerts(const ClockEvents& events, audio::Audio& audio, audio::Level level, Desktop& desktop);

}  // namespace app
