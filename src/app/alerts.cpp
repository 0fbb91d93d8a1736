#include "app/alerts.h"

#include <fmt/format.h>

#include "audio/tones.h"

namespace program {

namespace {

audio::Tone chime_tone(pomodoro::Chime chime) {
    return chime == pomodoro::Chime::WorkEnd ? audio::Tone::WorkEnd : audio::Tone::BreakEnd;
}

// A work phase ends in a break; a break ends back at work.
const char* phase_summary(pomodoro::Chime chime) {
    return chime == pomodoro::Chime::WorkEnd ? "Break time" : "Back to Work";
}

std::string timer_summary(const std::string& label) {
    return label.empty() ? std::string("Timer finished") : fmt::format("Timer finished: {}", label);
}

std::string alarm_time(const alarms::Ring& ring) { return fmt::format("{:02}:{:02}", ring.hour, ring.minute); }

host::Notice alarm_notice(const alarms::Ring& ring) {
    return {host::Notice::Kind::Alarm, "Alarm " + alarm_time(ring), ring.label, ring.alarm_id};
}

}  // namespace

void raise_alerts(const ClockEvents& events, audio::Audio& audio, AlertLevels levels, host::Desktop& desktop) {
    if (events.phase_end) {
        audio.play_pcm(audio::synthesize(chime_tone(*events.phase_end)), levels.pomodoro);
        desktop.notify({host::Notice::Kind::PhaseEnded, phase_summary(*events.phase_end), "", 0});
    }
    if (!events.finished_timers.empty()) audio.play_pcm(audio::synthesize(audio::Tone::TimerEnd), levels.alarm);
    for (const FinishedTimer& timer : events.finished_timers) {
        desktop.notify({host::Notice::Kind::TimerFinished, timer_summary(timer.label), "", timer.id});
    }
    for (const alarms::Ring& ring : events.rings_started) desktop.notify(alarm_notice(ring));
    for (const alarms::Ring& ring : events.rings_missed) {
        desktop.notify(
            {host::Notice::Kind::MissedAlarm, "Missed alarm " + alarm_time(ring), ring.label, ring.alarm_id});
    }
    if (!events.rings_started.empty()) desktop.request_attention();
    if (events.ringing_began) audio.start_alert(audio::synthesize(audio::Tone::Alarm), levels.alarm);
    if (events.ringing_ended) audio.stop_alert();
}

void ring_again(const alarms::AlarmWatch& watch, audio::Audio& audio, AlertLevels levels, host::Desktop& desktop) {
    const std::vector<const alarms::Ring*> rings = alarms::ringing(watch);
    for (const alarms::Ring* ring : rings) desktop.notify(alarm_notice(*ring));
    if (!rings.empty()) audio.start_alert(audio::synthesize(audio::Tone::Alarm), levels.alarm);
}

}  // namespace program
