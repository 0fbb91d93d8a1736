#include "app/alerts.h"

#include <fmt/format.h>

#include "audio/tones.h"

namespace app {

namespace {

audio::Tone chime_tone(pomodoro::Chime chime) {
    return chime == pomodoro::Chime::WorkEnd ? audio::Tone::WorkEnd : audio::Tone::BreakEnd;
}

std::string timer_summary(const std::string& label) {
    return label.empty() ? std::string("Timer finished") : fmt::format("Timer finished: {}", label);
}

}  // namespace

void raise_alerts(const ClockEvents& events, audio::Audio& audio, audio::Level level, Desktop& desktop) {
    if (events.phase_end) audio.play_pcm(audio::synthesize(chime_tone(*events.phase_end)), level);
    if (!events.finished_timers.empty()) audio.play_pcm(audio::synthesize(audio::Tone::TimerEnd), level);
    for (const std::string& label : events.finished_timers) desktop.notify(timer_summary(label), "");
    for (const alarms::Ring& ring : events.rings_started) {
        desktop.notify(fmt::format("Alarm {:02}:{:02}", ring.hour, ring.minute), ring.label);
    }
    if (!events.rings_started.empty()) desktop.request_attention();
    if (events.ringing_began) audio.start_alert(audio::synthesize(audio::Tone::Alarm), level);
    if (events.ringing_ended) audio.stop_alert();
}

}  // namespace app
