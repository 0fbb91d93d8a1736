#pragma once

#include "alarms/bell.h"
#include "app/clock_events.h"
#include "audio/audio.h"
#include "host/desktop.h"
#include "i18n/clock_format.h"

namespace program {

// The levels the sounds of the clocks play at: the pomodoro's chimes at the sound's volume and
// mute, alarms and finished timers at the alarm volume, which Mute leaves alone.
struct AlertLevels {
    audio::Level pomodoro;
    audio::Level alarm;
};

// Every sound and notification the clocks cause, from one place: the chime of a phase that ended,
// and a notification "Break time" or "Back to Work"; one timer sound however many timers finished
// (the first one's choice), and a notification for each ("Timer finished: Tea"); a notification
// for each alarm that began ringing ("Alarm 07:30" with its label) and one request for attention;
// one for each alarm the clock jumped over ("Missed alarm 07:30") and for each snoozed ("Snoozed
// until 07:35"); the repeating sound of the alarm whose ring began the ringing, from the first
// ring until the last one ends. The texts are in the user's language, times as `clock` writes them.
void raise_alerts(const ClockEvents& events, audio::Audio& audio, AlertLevels levels, host::Desktop& desktop,
                  const i18n::ClockFormat& clock);

// The alarms that ring, for a run of the program that takes over from another: their sound starts
// again, and their notifications are shown again (the earlier ones' buttons answered to the
// earlier run).
void ring_again(const alarms::AlarmWatch& watch, audio::Audio& audio, AlertLevels levels, host::Desktop& desktop,
                const i18n::ClockFormat& clock);

}  // namespace program
