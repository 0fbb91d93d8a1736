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

std::string minutes(std::uint32_t secs) {
    const std::uint32_t m = (secs + 59) / 60;
    return m == 1 ? std::string("1 minute") : fmt::format("{} minutes", m);
}

// "25 minutes of Work done — 5-minute break", "Break over".
std::string phase_body(const EndedPhase& ended) {
    if (ended.phase != pomodoro::Phase::Work) return "Break over";
    const char* kind = ended.next == pomodoro::Phase::LongBreak ? "long break" : "break";
    return fmt::format("{} of {} done \u2014 {}-minute {}", minutes(ended.secs), pomodoro::display_name(ended.activity),
                       (ended.next_secs + 59) / 60, kind);
}

// What a phase's notice is about: the phase that waits for Start (1 + its value), or 0 when the
// next phase started by itself and there is nothing to press.
std::uint64_t phase_subject(const std::optional<EndedPhase>& ended) {
    if (!ended || !ended->next_waits) return 0;
    return 1 + static_cast<std::uint64_t>(ended->next);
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
    for (const alarms::Ring& ring : events.rings_started) desktop.notify(alarm_notice(ring));
    for (const alarms::Ring& ring : events.rings_missed) {
        desktop.notify(
            {host::Notice::Kind::MissedAlarm, "Missed alarm " + alarm_time(ring), ring.label, ring.alarm_id});
    }
    for (const alarms::Ring& ring : events.rings_snoozed) {
        desktop.notify({host::Notice::Kind::Snoozed, alarms::snoozed_until_text(ring), ring.label, ring.alarm_id});
    }
    if (!events.rings_started.empty()) desktop.request_attention();
    // The sound of the alarm whose ring began the ringing.
    if (events.ringing_began && !events.rings_started.empty()) {
        audio.start_alert(audio.resolve(events.rings_started.front().sound, audio::kAlarmSound), levels.alarm);
    }
    if (events.ringing_ended) audio.stop_alert();
}

void ring_again(const alarms::AlarmWatch& watch, audio::Audio& audio, AlertLevels levels, host::Desktop& desktop) {
    const std::vector<const alarms::Ring*> rings = alarms::ringing(watch);
    for (const alarms::Ring* ring : rings) desktop.notify(alarm_notice(*ring));
    if (!rings.empty()) audio.start_alert(audio::synthesize(audio::Tone::Alarm), levels.alarm);
}

}  // namespace program
