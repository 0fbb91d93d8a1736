#include "audio/audio.h"

#include <chrono>
#include <utility>

#include "audio/backend/device_list.h"
#include "audio/backend/file_stream.h"
#include "audio/backend/ogg_source.h"
#include "audio/backend/selection.h"
#include "audio/tones.h"
#include "diagnostics/failure_log.h"

namespace audio {

namespace {

constexpr double kDeviceCheckSpacing = 1.0;
// After a request for sound found no device that opens, later requests wait this long before
// listing the devices again.
constexpr double kReopenSpacing = 1.0;
constexpr float kMusicVolumeFactor = 0.5f;
constexpr std::size_t kMusicQueueTarget = 3;
// Fade-ins in frames at 48 kHz: 20 ms on every music copy, 5 ms on a click.
constexpr std::uint32_t kMusicFadeFrames = 960;
constexpr std::uint32_t kClickFadeFrames = 240;
constexpr std::uint8_t kNoActivity = 255;
// Copies of the alarm's sound kept queued on its voice, so that it repeats without a gap (a file
// loops by itself: one).
constexpr std::size_t kAlertQueueTarget = 2;
// A file cut short (a timer's, a preview) fades out over its last 0.3 s.
constexpr double kCutFadeSecs = 0.3;

// An output opened on the best device, with that device's key.
struct OpenOutput {
    std::unique_ptr<backend::Output> output;
    std::string key;
};

// What a sound is made of, for the sources a voice plays: a synthesised block, an embedded
// recording or the user's file (with the block that stands in for it).
struct Playable {
    std::shared_ptr<const std::vector<float>> samples;
    assets::Bytes recorded;
    std::string file;
    const char* what = "alarm sound";  // how a failure of the file is told
};

// A file started on a voice, until what became of it has been told.
struct Watched {
    std::shared_ptr<const backend::StreamStatus> status;
    std::string what;  // "alarm sound /home/…/song.mp3"
};

std::size_t frames_of(double secs, std::uint32_t rate) { return static_cast<std::size_t>(secs * rate); }

}  // namespace

struct Audio::Impl {
    Impl(std::unique_ptr<Outputs> devices, SoundLibrary lib) : outputs(std::move(devices)), library(std::move(lib)) {}

    std::unique_ptr<Outputs> outputs;
    // Declared before the output so that it outlives every voice that may still read its bytes.
    SoundLibrary library;
    std::shared_ptr<std::atomic<bool>> output_failed = std::make_shared<std::atomic<bool>>(false);
    std::optional<std::string> output_key;
    std::unique_ptr<backend::Output> output;
    std::optional<backend::Voice> music_player;
    double last_device_check = -10.0;
    std::uint8_t music_activity = kNoActivity;
    backend::FailedDevices failed_devices;
    // The ringing alarm: its sound, whether it is on, and its voice (held like the music's).
    Playable alert_sound;
    double alert_rise_secs = 0.0;
    std::shared_ptr<backend::Rise> alert_rise;  // goes on across the copies and a new voice
    bool alert_on = false;
    bool alert_muted = false;  // as the last alert_control found the level
    std::optional<backend::Voice> alert_player;
    std::optional<backend::Voice> preview_player;
    std::shared_ptr<const backend::StreamStatus> preview_status;
    std::optional<double> last_open_failure;  // steady seconds
    // The built-in sounds synthesised so far.
    std::array<std::shared_ptr<const std::vector<float>>, kBuiltInSounds.size()> synthesised;
    // The user's files: read on a thread of their own, made on first use.
    std::optional<backend::FileStreamer> streamer;
    std::vector<Watched> watched;
    diagnostics::FailureLog failures;
    // Voices of a closed output, waiting for the next one, where they play on from where they were.
    std::vector<std::shared_ptr<backend::VoiceState>> waiting_voices;

    static double steady_seconds() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // The open output, reopened after a stream error; null when none can be opened.
    backend::Output* ensure_sink() {
        if (output) {
            if (!output_failed->exchange(false)) return output.get();
        }
        close_output();
        const double now = steady_seconds();
        if (last_open_failure && now - *last_open_failure < kReopenSpacing) return nullptr;
        return open_output(outputs->list(), now);
    }

    // Opens the best device of the list that opens and makes it the open output; null when none does.
    backend::Output* open_output(const std::vector<backend::Device>& devices, double now) {
        close_output();
        std::optional<OpenOutput> opened = open_best(devices, now);
        if (!opened) {
            // Sounds that were playing are over; voices a handle holds (the music) wait on.
            last_open_failure = now;
            std::erase_if(waiting_voices, [](const auto& v) { return !v->held(); });
            return nullptr;
        }
        install(std::move(*opened));
        return output.get();
    }

    // Opens an output on the first device of `devices` that may play and opens (with `ahead_of`,
    // only one listed before the output of that key). Not started.
    std::optional<OpenOutput> open_best(const std::vector<backend::Device>& devices, double now,
                                        const std::optional<std::string>& ahead_of = std::nullopt) {
        std::unique_ptr<backend::Output> opened;
        const std::optional<backend::Device> device = backend::open_first(
            devices, [this](const backend::Device& d) { return outputs->discards(d); },
            [&](const backend::Device& d) {
                opened = outputs->open(d, output_failed);
                return opened != nullptr;
            },
            failed_devices, now, ahead_of);
        if (!device) return std::nullopt;
        return OpenOutput{std::move(opened), backend::device_key(*device)};
    }

    // Closes the output; the voices it was mixing wait for the next one. A device that would not
    // play what it was given is passed over for a while, as one that does not open.
    void close_output() {
        if (!output) return;
        std::vector<std::shared_ptr<backend::VoiceState>> voices = output->close();
        waiting_voices.insert(waiting_voices.end(), voices.begin(), voices.end());
        if (output->unplayable() && output_key) failed_devices.failed(*output_key, steady_seconds());
        output.reset();
        output_key.reset();
    }

    // Makes a freshly opened output the open one. Every voice of the previous output, or waiting
    // since it closed, moves to it and plays on: a voice the holder keeps (the music) needs nothing
    // more to survive a reopen. A failure the closed output reported is not the new one's.
    void install(OpenOutput opened) {
        close_output();
        output_failed->store(false);
        opened.output->mixer().adopt(std::exchange(waiting_voices, {}));
        opened.output->start();
        output = std::move(opened.output);
        output_key = std::move(opened.key);
        last_open_failure.reset();
    }

    // For a frame in which the holder keeps a voice playing (the music): after a stream failure, or
    // while no output is open, reopen, so that the voice plays on where it was on the new output.
    void keep_held_voices_playing() {
        if (!output || output_failed->load()) ensure_sink();
    }

    void stop_music() {
        music_player.reset();  // not detached: stops at once
        music_activity = kNoActivity;
    }

    std::unique_ptr<backend::Source> decode_track(std::uint8_t activity) const {
        return backend::open_ogg(library.music(static_cast<pomodoro::Activity>(activity)));
    }

    std::shared_ptr<const std::vector<float>> synthesised_sound(BuiltInSound sound) {
        auto& kept = synthesised[static_cast<std::size_t>(sound)];
        if (!kept) kept = std::make_shared<const std::vector<float>>(synthesize(sound == BuiltInSound::Glass ? Tone::TimerEnd : Tone::Alarm));
        return kept;
    }

    // What `sound` is made of; `what` names a failure of its file. A synthesised sound is always
    // there: it stands in for a file that cannot be played or a recording that does not decode.
    Playable playable(const Sound& sound, const char* what) {
        Playable p;
        p.what = what;
        p.file = sound.file;
        if (p.file.empty() && library.alert) p.recorded = library.alert(sound.built_in);
        const bool synthesised = sound.built_in == BuiltInSound::Bell || sound.built_in == BuiltInSound::Glass;
        p.samples = synthesised_sound(synthesised ? sound.built_in : kAlarmSound);
        return p;
    }

    void begin_alert(Playable sound, double rise_secs) {
        alert_sound = std::move(sound);
        alert_rise_secs = std::max(rise_secs, 0.0);
        alert_rise.reset();
        alert_on = true;
        alert_player.reset();
    }

    // One play of a sound, for a voice of `output`: a file loops when `loop` says so.
    std::unique_ptr<backend::Source> source_of(const Playable& p, const backend::Output& output, bool loop) {
        if (!p.file.empty()) {
            if (!streamer) streamer.emplace();
            backend::FileStreamer::Stream stream = streamer->stream({p.file, output.rate(), loop, p.samples, 48000});
            watched.push_back({stream.status, std::string(p.what) + " " + p.file});
            return std::move(stream.source);
        }
        if (!p.recorded.empty()) {
            if (std::unique_ptr<backend::Source> clip = backend::open_ogg(p.recorded)) return clip;
        }
        if (!p.samples) return nullptr;
        return std::make_unique<backend::SharedBufferSource>(p.samples);
    }

    // A play of a sound that is cut after `secs` when it is a file.
    std::unique_ptr<backend::Source> once_of(const Playable& p, const backend::Output& output, double secs) {
        std::unique_ptr<backend::Source> source = source_of(p, output, false);
        if (!source || p.file.empty()) return source;
        const std::uint32_t rate = source->sample_rate();
        return std::make_unique<backend::CappedSource>(std::move(source), frames_of(secs, rate),
                                                       frames_of(kCutFadeSecs, rate));
    }

    // Tells what became of each file started: why it does not play, once per cause, or that it
    // plays (so that a later failure is told again).
    void tell_streams() {
        std::erase_if(watched, [this](const Watched& w) {
            switch (w.status->state()) {
                case backend::StreamStatus::State::Failed: failures.failed(w.what, w.status->problem()); return true;
                case backend::StreamStatus::State::Playing: failures.succeeded(w.what); return true;
                case backend::StreamStatus::State::Opening: return w.status.use_count() == 1;  // given up
            }
            return true;
        });
    }

    void top_up_alert(const backend::Output& output) {
        const std::size_t target = alert_sound.file.empty() ? kAlertQueueTarget : 1;
        while (alert_player->len() < target) {
            std::unique_ptr<backend::Source> copy = source_of(alert_sound, output, true);
            if (!copy) return;
            if (!alert_rise) alert_rise = std::make_shared<backend::Rise>(frames_of(alert_rise_secs, copy->sample_rate()));
            alert_player->append(std::make_unique<backend::RisingSource>(std::move(copy), alert_rise));
        }
    }

    // The device watch: a device listed ahead of the open one that opens now (plugged in, or back
    // after failing) takes over; when the open device is no longer listed, the output moves to the
    // best device there is. Either way the voices move along.
    void watch_devices() {
        const std::vector<backend::Device> devices = outputs->list();
        const double now = steady_seconds();
        if (!backend::lists_output(devices, *output_key)) {
            open_output(devices, now);
            return;
        }
        if (auto ahead = open_best(devices, now, output_key)) {
            install(std::move(*ahead));
        }
    }
};

Audio::Audio(std::unique_ptr<Outputs> outputs, SoundLibrary library)
    : impl_(std::make_unique<Impl>(std::move(outputs), std::move(library))) {}

Audio::~Audio() {
    impl_->alert_player.reset();
    impl_->preview_player.reset();
    impl_->stop_music();
    impl_->output.reset();
    impl_->waiting_voices.clear();
}

void Audio::play_pcm(std::vector<float> samples, Level level) {
    if (level.muted) return;
    backend::Output* output = impl_->ensure_sink();
    if (!output) return;
    backend::Voice voice = output->mixer().create_voice();
    voice.set_volume(level.volume);
    voice.append(std::make_unique<backend::BufferSource>(std::move(samples)));
    std::move(voice).detach();
}

void Audio::play_click(pomodoro::Activity activity, Level level) {
    if (activity == pomodoro::Activity::Meditation) {
        play_pcm(synthesize(Tone::Bowl), level);
        return;
    }
    if (level.muted) return;
    backend::Output* output = impl_->ensure_sink();
    if (!output) return;
    std::unique_ptr<backend::Source> clip = backend::open_ogg(impl_->library.click(activity));
    if (!clip) return;
    backend::Voice voice = output->mixer().create_voice();
    voice.set_volume(level.volume);
    voice.append(std::move(clip), kClickFadeFrames);
    std::move(voice).detach();
}

void Audio::device_check(double now) {
    Impl& s = *impl_;
    if (now - s.last_device_check < kDeviceCheckSpacing) return;
    s.last_device_check = now;
    if (!s.output) return;
    s.watch_devices();

    // Top up the music so that the track keeps looping.
    if (s.output && s.music_player && s.music_activity != kNoActivity) {
        while (s.music_player->len() < kMusicQueueTarget) {
            std::unique_ptr<backend::Source> copy = s.decode_track(s.music_activity);
            if (!copy) break;
            s.music_player->append(std::move(copy), kMusicFadeFrames);
        }
    }
}

void Audio::music_control(bool running, pomodoro::Activity activity, Level level) {
    Impl& s = *impl_;
    if (!running || level.muted) {
        s.stop_music();
        return;
    }
    const auto wanted = static_cast<std::uint8_t>(activity);
    if (s.music_player && s.music_activity == wanted) {
        s.keep_held_voices_playing();
        s.music_player->set_volume(level.volume * kMusicVolumeFactor);
        return;
    }

    backend::Output* output = s.ensure_sink();
    if (!output) return;
    backend::Voice player = output->mixer().create_voice();
    player.set_volume(level.volume * kMusicVolumeFactor);
    std::unique_ptr<backend::Source> first = s.decode_track(wanted);
    if (!first) return;  // the new voice is dropped; whatever played before plays on
    player.append(std::move(first), kMusicFadeFrames);
    if (std::unique_ptr<backend::Source> second = s.decode_track(wanted)) {
        player.append(std::move(second), kMusicFadeFrames);
    }
    s.music_player = std::move(player);
    s.music_activity = wanted;
}

std::optional<double> Audio::next_upkeep() const {
    const Impl& s = *impl_;
    const bool playing = s.output && s.output->mixer().voice_count() > 0;
    const bool alert_waits = s.alert_on && !s.alert_muted && !s.alert_player;
    if (!playing && !alert_waits) return std::nullopt;
    return s.last_device_check + kDeviceCheckSpacing;
}

Sound Audio::resolve(std::string_view choice, BuiltInSound default_sound, const char* what) {
    ResolvedSound resolved = resolve_sound(choice, default_sound);
    if (resolved.problem) impl_->failures.failed(std::string(what) + " " + std::string(choice), *resolved.problem);
    return std::move(resolved.sound);
}

void Audio::start_alert(const Sound& sound, Level level, double rise_secs) {
    impl_->begin_alert(impl_->playable(sound, "alarm sound"), rise_secs);
    alert_control(level);
}

void Audio::start_alert(std::vector<float> cycle, Level level, double rise_secs) {
    impl_->begin_alert(Playable{std::make_shared<const std::vector<float>>(std::move(cycle)), {}, {}, "alarm sound"},
                       rise_secs);
    alert_control(level);
}

void Audio::stop_alert() {
    impl_->alert_on = false;
    impl_->alert_player.reset();  // not detached: stops at once
}

void Audio::alert_control(Level level) {
    Impl& s = *impl_;
    s.tell_streams();
    s.alert_muted = level.muted;
    const bool silent = s.alert_sound.file.empty() && s.alert_sound.recorded.empty() &&
                        (!s.alert_sound.samples || s.alert_sound.samples->empty());
    if (!s.alert_on || level.muted || silent) {
        s.alert_player.reset();
        return;
    }
    backend::Output* output = nullptr;
    if (s.alert_player) {
        // A held voice moves to a reopened output and plays on.
        s.keep_held_voices_playing();
        output = s.output.get();
    } else {
        output = s.ensure_sink();
        if (!output) return;  // tried again next frame
        s.alert_player = output->mixer().create_voice();
    }
    if (!output) return;
    s.alert_player->set_volume(level.volume);
    s.top_up_alert(*output);
}

void Audio::play_once(const Sound& sound, Level level) {
    if (level.muted) return;
    Impl& s = *impl_;
    backend::Output* output = s.ensure_sink();
    if (!output) return;
    std::unique_ptr<backend::Source> source = s.once_of(s.playable(sound, "timer sound"), *output, kOnceSecs);
    if (!source) return;
    backend::Voice voice = output->mixer().create_voice();
    voice.set_volume(level.volume);
    voice.append(std::move(source));
    std::move(voice).detach();
}

void Audio::start_preview(const Sound& sound, Level level) {
    Impl& s = *impl_;
    stop_preview();
    if (level.muted) return;
    backend::Output* output = s.ensure_sink();
    if (!output) return;
    const std::size_t watched_before = s.watched.size();
    std::unique_ptr<backend::Source> source = s.once_of(s.playable(sound, "alarm sound"), *output, kPreviewSecs);
    if (!source) return;
    // A preview's file is the editor's to show, not a line on standard error.
    if (s.watched.size() > watched_before) {
        s.preview_status = s.watched.back().status;
        s.watched.pop_back();
    }
    s.preview_player = output->mixer().create_voice();
    s.preview_player->set_volume(level.volume);
    s.preview_player->append(std::move(source));
}

void Audio::stop_preview() {
    impl_->preview_player.reset();  // not detached: stops at once
    impl_->preview_status.reset();
}

bool Audio::preview_playing() const { return impl_->preview_player && impl_->preview_player->len() > 0; }

std::optional<std::string> Audio::preview_problem() const {
    const auto& status = impl_->preview_status;
    if (!status || status->state() != backend::StreamStatus::State::Failed) return std::nullopt;
    return status->problem();
}

std::size_t Audio::streaming_files() const { return impl_->streamer ? impl_->streamer->streaming() : 0; }

bool Audio::alert_on() const { return impl_->alert_on; }

bool Audio::alert_playing() const { return impl_->alert_player.has_value(); }

bool Audio::has_output() const { return impl_->output != nullptr; }

bool Audio::close_when_silent() {
    Impl& s = *impl_;
    if (!s.output) return true;
    if (s.music_player || s.alert_player || s.preview_player || s.output->mixer().voice_count() > 0) return false;
    s.close_output();
    s.waiting_voices.clear();
    return true;
}

std::optional<std::string> Audio::output_key() const { return impl_->output_key; }

std::optional<pomodoro::Activity> Audio::music_activity() const {
    if (impl_->music_activity == kNoActivity) return std::nullopt;
    return static_cast<pomodoro::Activity>(impl_->music_activity);
}

std::size_t Audio::music_queue_len() const { return impl_->music_player ? impl_->music_player->len() : 0; }

std::size_t Audio::playing_voices() const { return impl_->output ? impl_->output->mixer().voice_count() : 0; }

}  // namespace audio
