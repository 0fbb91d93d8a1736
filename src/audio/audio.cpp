#include "audio/audio.h"

#include "audio/backend/ogg_source.h"
#include "audio/backend/output.h"
#include "audio/backend/selection.h"
#include "audio/tones.h"

namespace audio {

namespace {

constexpr double kDeviceCheckSpacing = 1.0;
constexpr float kMusicVolumeFactor = 0.5f;
constexpr std::size_t kMusicQueueTarget = 3;
// Fade-ins in frames at 48 kHz: 20 ms on every music copy, 5 ms on a click.
constexpr std::uint32_t kMusicFadeFrames = 960;
constexpr std::uint32_t kClickFadeFrames = 240;
constexpr std::uint8_t kNoActivity = 255;
// Copies of the alarm's cycle kept queued while it rings (the one playing included).
constexpr std::size_t kAlertQueueTarget = 2;

}  // namespace

struct Audio::Impl {
    explicit Impl(SoundLibrary lib) : library(std::move(lib)) {}

    // Declared first so that it outlives every voice that may still read its bytes.
    SoundLibrary library;
    std::shared_ptr<std::atomic<bool>> output_failed = std::make_shared<std::atomic<bool>>(false);
    std::optional<std::string> output_key;
    std::unique_ptr<backend::Output> output;
    std::optional<backend::Voice> music_player;
    double last_device_check = -10.0;
    std::uint8_t music_activity = kNoActivity;
    // Counts the outputs opened, so that a voice can tell whether it still plays on the open one.
    std::uint64_t outputs_opened = 0;
    // The ringing alarm: its cycle, whether it is on, its voice and the output that voice plays on.
    std::vector<float> alert_cycle;
    bool alert_on = false;
    std::optional<backend::Voice> alert_player;
    std::uint64_t alert_output = 0;

    // The open output, reopened after a stream error; null when none can be opened.
    backend::Output* ensure_sink() {
        if (output) {
            if (!output_failed->exchange(false)) return output.get();
        }
        output.reset();
        output_key.reset();
        std::optional<backend::OpenOutput> opened = backend::open_best(output_failed);
        if (!opened) return nullptr;
        output = std::move(opened->output);
        output_key = std::move(opened->key);
        ++outputs_opened;
        return output.get();
    }

    void stop_music() {
        music_player.reset();  // not detached: stops at once
        music_activity = kNoActivity;
    }

    std::unique_ptr<backend::Source> decode_track(std::uint8_t activity) const {
        return backend::open_ogg(library.music(static_cast<pomodoro::Activity>(activity)));
    }
};

Audio::Audio(float volume, bool muted) : Audio(volume, muted, SoundLibrary{}) {}

Audio::Audio(float volume, bool muted, SoundLibrary library)
    : audio_volume(volume), audio_muted(muted), impl_(std::make_unique<Impl>(std::move(library))) {}

Audio::~Audio() {
    impl_->alert_player.reset();
    impl_->stop_music();
    impl_->output.reset();
}

void Audio::play_pcm(std::vector<float> samples) {
    if (audio_muted) return;
    backend::Output* output = impl_->ensure_sink();
    if (!output) return;
    backend::Voice voice = output->mixer().create_voice();
    voice.set_volume(audio_volume);
    voice.append(std::make_unique<backend::BufferSource>(std::move(samples)));
    std::move(voice).detach();
}

void Audio::play_click(pomodoro::Activity activity) {
    if (activity == pomodoro::Activity::Meditation) {
        play_pcm(synthesize(Tone::Bowl));
        return;
    }
    if (audio_muted) return;
    backend::Output* output = impl_->ensure_sink();
    if (!output) return;
    std::unique_ptr<backend::Source> clip = backend::open_ogg(impl_->library.click(activity));
    if (!clip) return;
    backend::Voice voice = output->mixer().create_voice();
    voice.set_volume(audio_volume);
    voice.append(std::move(clip), kClickFadeFrames);
    std::move(voice).detach();
}

void Audio::device_check(double now) {
    Impl& s = *impl_;
    if (now - s.last_device_check < kDeviceCheckSpacing) return;
    s.last_device_check = now;
    if (!s.output) return;

    const std::optional<backend::Device> best = backend::pick_best();
    if (best) {
        const std::string key = backend::device_key(*best);
        if (!s.output_key || *s.output_key != key) {
            // A different best device: let the next sound reopen on it.
            s.output.reset();
            s.output_key.reset();
            s.stop_music();
            return;
        }
    }

    // The output is kept: top up the music so that the track keeps looping.
    if (s.music_player && s.music_activity != kNoActivity) {
        while (s.music_player->len() < kMusicQueueTarget) {
            std::unique_ptr<backend::Source> copy = s.decode_track(s.music_activity);
            if (!copy) break;
            s.music_player->append(std::move(copy), kMusicFadeFrames);
        }
    }
}

void Audio::music_control(bool running, pomodoro::Activity activity) {
    Impl& s = *impl_;
    if (s.output_failed->load()) s.stop_music();

    if (!running || audio_muted) {
        s.stop_music();
        return;
    }
    const auto wanted = static_cast<std::uint8_t>(activity);
    if (s.music_player && s.music_activity == wanted) {
        s.music_player->set_volume(audio_volume * kMusicVolumeFactor);
        return;
    }

    backend::Output* output = s.ensure_sink();
    if (!output) return;
    backend::Voice player = output->mixer().create_voice();
    player.set_volume(audio_volume * kMusicVolumeFactor);
    std::unique_ptr<backend::Source> first = s.decode_track(wanted);
    if (!first) return;  // the new voice is dropped; whatever played before plays on
    player.append(std::move(first), kMusicFadeFrames);
    if (std::unique_ptr<backend::Source> second = s.decode_track(wanted)) {
        player.append(std::move(second), kMusicFadeFrames);
    }
    s.music_player = std::move(player);
    s.music_activity = wanted;
}

void Audio::start_alert(std::vector<float> cycle) {
    impl_->alert_cycle = std::move(cycle);
    impl_->alert_on = true;
    impl_->alert_player.reset();
    alert_control();
}

void Audio::stop_alert() {
    impl_->alert_on = false;
    impl_->alert_player.reset();  // not detached: stops at once
}

void Audio::alert_control() {
    Impl& s = *impl_;
    // A voice on an output that failed, closed or was replaced is silent: drop it.
    if (s.output_failed->load() || !s.output || s.alert_output != s.outputs_opened) s.alert_player.reset();
    if (!s.alert_on || audio_muted || s.alert_cycle.empty()) {
        s.alert_player.reset();
        return;
    }
    if (!s.alert_player) {
        backend::Output* output = s.ensure_sink();
        if (!output) return;  // tried again next frame
        s.alert_player = output->mixer().create_voice();
        s.alert_output = s.outputs_opened;
    }
    s.alert_player->set_volume(audio_volume);
    while (s.alert_player->len() < kAlertQueueTarget) {
        s.alert_player->append(std::make_unique<backend::BufferSource>(s.alert_cycle));
    }
}

bool Audio::alert_on() const { return impl_->alert_on; }

bool Audio::alert_playing() const { return impl_->alert_player.has_value(); }

bool Audio::has_output() const { return impl_->output != nullptr; }

std::optional<std::string> Audio::output_key() const { return impl_->output_key; }

std::optional<pomodoro::Activity> Audio::music_activity() const {
    if (impl_->music_activity == kNoActivity) return std::nullopt;
    return static_cast<pomodoro::Activity>(impl_->music_activity);
}

std::size_t Audio::music_queue_len() const { return impl_->music_player ? impl_->music_player->len() : 0; }

std::size_t Audio::playing_voices() const { return impl_->output ? impl_->output->mixer().voice_count() : 0; }

}  // namespace audio
