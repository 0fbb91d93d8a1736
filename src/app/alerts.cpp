#include "app/alerts.h"

#include <fmt/format.h>

#include "audio/tones.h"
#include "i18n/text.h"

namespace program {

namespace {

audio::Tone chime_tone(pomodoro::Chime chime) {
    return chime == pomodoro::Chime::WorkEnd ? audio::Tone::WorkEnd : audio::Tone::BreakEnd;
}

// A work phase ends in a break; a break ends back at work.
const char* phase_summary(pomodoro::Chime chime) {
    return chime == pomodoro::Chime::WorkEnd ? _("Break time") : _("Back to Work");
}

std::string timer_summary(const std::string& label) {
    return label.empty() ? std::string(_("Timer finished")) : i18n::tr_fmt("Timer finished: {}", label);
}

std::string alarm_time(const alarms::Ring& ring, const i18n::ClockFormat& clock) {
    return clock.time_of_day(static_cast<int>(ring.hour), static_cast<int>(ring.minute));
}

}  // namespace

void raise_alerts(const ClockEvents& events, audio::Audio& audio, AlertLevels levels, host::Desktop& desktop,
                  const i18n::ClockFormat& clock) {
    if (events.phase_end) {
        audio.play_pcm(audio::synthesize(chime_tone(*events.phase_end)), levels.pomodoro);
        desktop.notify({host::Notice::Kind::PhaseEnded, phase_summary(*events.phase_end), "", 0});
    }
    if (!events.finished_timers.empty()) {
        const std::string& choice = events.finished_timers.front().sound;
        audio.play_once(audio.resolve(choice, audio::kTimerSound, "timer sound"), levels.alarm);
    }
    for (const FinishedTimer& timer : events.finished_timers) {
        desktop.notify({host::Notice::Kind::TimerFinished, timer_summary(timer.label), "", timer.id});
    }
    for (const alarms::Ring& ring : events.rings_started) {
        // TRANSLATORS: a notification's title: the alarm's time of day.
        desktop.notify({host::Notice::Kind::Alarm, i18n::tr_fmt("Alarm {}", alarm_time(ring, clock)), ring.label, ring.alarm_id});
    }
    for (const alarms::Ring& ring : events.rings_missed) {
        desktop.notify({host::Notice::Kind::MissedAlarm, i18n::tr_fmt("Missed alarm {}", alarm_time(ring, clock)),
                        ring.label, ring.alarm_id});
    }
    for (const alarms::Ring& ring : events.rings_snoozed) {
        desktop.notify({host::Notice::Kind::Snoozed, alarms::snoozed_until_text(ring, clock), ring.label, ring.alarm_id});
    }
    if (!events.rings_started.empty()) desktop.request_attention();
    // The sound of the alarm whose ring began the ringing.
    if (events.ringing_began && !events.rings_started.empty()) {
        audio.start_alert(audio.resolve(events.rings_started.front().sound, audio::kAlarmSound), levels.alarm);
    }
    if (events.ringing_ended) audio.stop_alert();
}

}  // namespace program
