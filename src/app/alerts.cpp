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

// "25 minutes of Work done — 5-minute break", "Break over".
std::string phase_body(const EndedPhase& ended) {
    if (ended.phase != pomodoro::Phase::Work) return _("Break over");
    const std::uint32_t next = (ended.next_secs + 59) / 60;
    // TRANSLATORS: the break that comes after a work phase, in its notification ("5-minute break").
    const std::string kind = ended.next == pomodoro::Phase::LongBreak
                                 ? i18n::tr_plural(next, "{n}-minute long break", "{n}-minute long break")
                                 : i18n::tr_plural(next, "{n}-minute break", "{n}-minute break");
    // TRANSLATORS: the notification of a work phase that ended: its minutes, the activity, and the
    // break that comes ("25 minutes of Work done — 5-minute break").
    return i18n::tr_plural((ended.secs + 59) / 60, "{n} minute of {activity} done \u2014 {break}",
                           "{n} minutes of {activity} done \u2014 {break}",
                           fmt::arg("activity", pomodoro::display_name(ended.activity)), fmt::arg("break", kind));
}

// What a phase's notice is about: the phase that waits for Start (1 + its value), or 0 when the
// next phase started by itself and there is nothing to press.
std::uint64_t phase_subject(const std::optional<EndedPhase>& ended) {
    if (!ended || !ended->next_waits) return 0;
    return 1 + static_cast<std::uint64_t>(ended->next);
}

std::string timer_summary(const std::string& label) {
    return label.empty() ? std::string(_("Timer finished")) : i18n::tr_fmt("Timer finished: {}", label);
}

std::string alarm_time(const alarms::Ring& ring, const i18n::ClockFormat& clock) {
    return clock.time_of_day(static_cast<int>(ring.hour), static_cast<int>(ring.minute));
}

host::Notice alarm_notice(const alarms::Ring& ring, const i18n::ClockFormat& clock) {
    // TRANSLATORS: a notification's title: the alarm's time of day.
    return {host::Notice::Kind::Alarm, i18n::tr_fmt("Alarm {}", alarm_time(ring, clock)), ring.label, ring.alarm_id};
}

}  // namespace

void raise_alerts(const ClockEvents& events, audio::Audio& audio, AlertLevels levels, host::Desktop& desktop,
                  const i18n::ClockFormat& clock) {
    if (events.phase_end) {
        audio.play_pcm(audio::synthesize(chime_tone(*events.phase_end)), levels.pomodoro);
        const std::string body = events.ended_phase ? phase_body(*events.ended_phase) : std::string();
        desktop.notify(
            {host::Notice::Kind::PhaseEnded, phase_summary(*events.phase_end), body, phase_subject(events.ended_phase)});
    }
    if (!events.finished_timers.empty()) {
        const std::string& choice = events.finished_timers.front().sound;
        audio.play_once(audio.resolve(choice, audio::kTimerSound, "timer sound"), levels.alarm);
    }
    for (const FinishedTimer& timer : events.finished_timers) {
        desktop.notify({host::Notice::Kind::TimerFinished, timer_summary(timer.label), "", timer.id});
    }
    for (const alarms::Ring& ring : events.rings_started) desktop.notify(alarm_notice(ring, clock));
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

void ring_again(const alarms::AlarmWatch& watch, audio::Audio& audio, AlertLevels levels, host::Desktop& desktop,
                const i18n::ClockFormat& clock) {
    const std::vector<const alarms::Ring*> rings = alarms::ringing(watch);
    for (const alarms::Ring* ring : rings) desktop.notify(alarm_notice(*ring, clock));
    if (!rings.empty()) audio.start_alert(audio.resolve(rings.front()->sound, audio::kAlarmSound), levels.alarm);
}

}  // namespace program
