// Random walks over everything in the program that sounds, heard through outputs of the test's own:
// phases that run out (with auto-start and without, also while the window is closed), timers that
// finish with each sound (the built-in ones, a file, a file that is gone), alarms that ring, stop
// and snooze, scene clicks, previews, the volumes and Mute, devices that fail their writes, go and
// come back, stall, or are overtaken by a better one, the window opened and closed, and jumps of
// both clocks. Every sound is told by a frequency of its own, and what the outputs play must keep
// to two rules: with Mute on, nothing of the pomodoro's (its chimes, the bowl, the music, the
// clicks) is heard; and nothing grows louder over seconds but a ringing alarm.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "alarms/bell.h"
#include "app/clock_step.h"
#include "audio/audio.h"
#include "clocks/wall_time.h"
#include "harness.h"
#include "record/cycle_actions.h"
#include "record/record.h"
#include "timers/actions.h"

namespace {

using testing_support::Harness;
using testing_support::RecordingOutputs;

constexpr std::size_t kRate = 48000;
// The pomodoro's sounds, each told by its lowest tone and the partial above it (a tone alone may be
// the spread of a louder one close by that starts or stops): the work-end and break-end chimes,
// the meditation bowl, and (in these walks) the music and the scene clicks, which play a 660 Hz
// clip.
struct PomodoroSound {
    const char* name;
    double hz;
    double partial_hz;  // 0: a pure tone
    double partial_gain;
};
constexpr PomodoroSound kPomodoroSounds[] = {{"the work-end chime", 392.0, 784.0, 0.5},
                                            {"the break-end chime", 587.33, 881.0, 0.4},
                                            {"the bowl", 110.0, 222.2, 0.6},
                                            {"the music or a click", 660.0, 0.0, 0.0}};
// The lowest tone of each sound: the pomodoro's first, then the alarms' and timers' (the Bell at
// 880 Hz, the Glass chime's two strikes at 1318.5 and 1046.5 Hz, and the recordings and the user's
// file, which play a 440 Hz clip in these walks).
constexpr double kTones[] = {392.0, 587.33, 110.0, 660.0, 880.0, 1318.5, 1046.5, 440.0};
// Windows of the spectrum: 0.2 s tells the tones apart by far more than a window's main lobe.
constexpr std::size_t kWindow = kRate / 5;
// A tone counts as heard from this amplitude on (the quietest sound of a walk, a chime at volume
// 0.2, peaks at 0.1).
constexpr double kHeard = 0.01;

std::vector<unsigned char> fixture(const char* name) {
    std::ifstream in(std::string(VESPERLY_SOUND_FIXTURES "/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The amplitude of the tone at `hz` in s[from, from + kWindow), under a Hann window (Goertzel).
double tone_amplitude(const std::vector<float>& s, std::size_t from, double hz) {
    static const std::vector<double> hann = [] {
        std::vector<double> w(kWindow);
        for (std::size_t i = 0; i < kWindow; ++i) w[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / kWindow);
        return w;
    }();
    const double c = 2.0 * std::cos(2.0 * M_PI * hz / kRate);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = 0; i < kWindow; ++i) {
        const double s0 = s[from + i] * hann[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = std::max(s1 * s1 + s2 * s2 - c * s1 * s2, 0.0);
    return 4.0 * std::sqrt(power) / kWindow;  // a sine of amplitude a gives a
}

// Whether the tone at `hz` sounds in the window: loud enough, and standing out of what is beside
// it (a sound that starts or stops at once is heard at every frequency, a little).
bool tone_heard(const std::vector<float>& s, std::size_t from, double hz, double least = kHeard) {
    const double beside = std::max(25.0, 0.07 * hz);
    const double a = tone_amplitude(s, from, hz);
    return a > least && a > 3.0 * std::max(tone_amplitude(s, from, hz - beside), tone_amplitude(s, from, hz + beside));
}

bool sound_heard(const std::vector<float>& s, std::size_t from, const PomodoroSound& sound) {
    if (!tone_heard(s, from, sound.hz)) return false;
    return sound.partial_hz == 0.0 || tone_heard(s, from, sound.partial_hz, 0.8 * sound.partial_gain * kHeard);
}

// What was so while a stretch of sound played.
struct Moment {
    bool muted_step = false;  // the clock step before it ran with Mute on
    bool alarm_on = false;    // an alarm's sound was on (it may rise)
};

class Walk {
public:
    explicit Walk(unsigned seed) : rng_(seed) {
        h_.use_sound_library({[this](pomodoro::Activity) { return assets::Bytes(clip660_); },
                              [this](pomodoro::Activity) { return assets::Bytes(clip660_); },
                              [this](audio::BuiltInSound) { return assets::Bytes(clip440_); }});
        sound_ = &h_.sound();
        sound_->devices = {{"first", "First card"}, {"second", "Second card", false}, {"third", "Third card"}};
        sound_->devices[2].rate = 44100;
        record::VesperlyApp& app = h_.app();
        for (pomodoro::PomodoroConfig& c : app.pomodoro_configs) c = {4 + pick(4), 2 + pick(3), 3 + pick(3), 2};
        app.pomodoro_autostart = pick(2) == 0;
        app.audio_volume = 0.8f;
        app.alarm_volume = 0.8f;
        const std::string sounds[] = {"",     "bell", "glass", "marimba", "music_box", "harp", "sunrise",
                                      VESPERLY_SOUND_FIXTURES "/sine440_0.5s.ogg", "/nonexistent/gone.ogg"};
        for (std::uint64_t id = 1; id <= std::size(sounds); ++id) {
            app.timers.push_back({id, fmt::format("T{}", id), 1 + pick(6), 0, model::TimerState::Idle, 0, sounds[id - 1]});
            app.timers.back().remaining_secs = app.timers.back().total_secs;
            model::Alarm alarm;
            alarm.id = id;
            alarm.sound = sounds[id - 1];
            alarm.ring_minutes = 1;
            alarm.snooze_minutes = 1;
            app.alarms.push_back(alarm);
        }
    }

    // Runs `steps` random steps, then fails the test, telling what happened, if what the outputs
    // played broke a rule.
    void run(int steps) {
        for (int i = 0; i < steps; ++i) {
            act();
            step();
        }
        check();
    }

private:
    std::uint32_t pick(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng_); }
    void note(std::string what) { log_.push_back(fmt::format("{:8.2f} {}", seconds_heard(), what)); }
    double seconds_heard() const { return heard_secs_; }
    clocks::WallTime wall() { return h_.platform().wall_time(); }

    // One thing a user, the desktop or the machine does.
    void act() {
        record::VesperlyApp& app = h_.app();
        audio::Audio& audio = *app.services.audio;
        switch (pick(16)) {
            case 0:
                app.audio_muted = !app.audio_muted;
                note(app.audio_muted ? "Mute on" : "Mute off");
                break;
            case 1:
                app.audio_volume = 0.2f + 0.2f * static_cast<float>(pick(5));
                app.alarm_volume = 0.2f + 0.2f * static_cast<float>(pick(5));
                note(fmt::format("volumes {} {}", app.audio_volume, app.alarm_volume));
                break;
            case 2:
            case 3: {
                const record::CycleAction::Kind kinds[] = {record::CycleAction::Kind::StartPause, record::CycleAction::Kind::StartPause,
                                                           record::CycleAction::Kind::Skip, record::CycleAction::Kind::SelectActivity};
                const auto kind = kinds[pick(4)];
                record::act(app, {kind, pomodoro::kAllActivities[pick(8)]}, wall());
                note(fmt::format("pomodoro action {}", static_cast<int>(kind)));
                break;
            }
            case 4:
                app.pomodoro_autostart = !app.pomodoro_autostart;
                break;
            case 5: {
                model::Timer& t = app.timers[pick(static_cast<std::uint32_t>(app.timers.size()))];
                if (t.state == model::TimerState::Running) break;
                timers::reset(t);
                timers::start_or_pause(t);
                note(fmt::format("timer {} ({}) started, {} s", t.id, t.sound, t.total_secs));
                break;
            }
            case 6: {
                // An alarm at the next minute, and the wall clock a second before it.
                model::Alarm& a = app.alarms[pick(static_cast<std::uint32_t>(app.alarms.size()))];
                h_.platform().wall_epoch += clocks::secs_to_next_minute(wall()) - 1;
                const std::int64_t at = (wall().local_secs + 1) % clocks::kSecsPerDay;
                a.hour = static_cast<std::uint32_t>(at / 3600);
                a.minute = static_cast<std::uint32_t>(at / 60 % 60);
                a.enabled = true;
                note(fmt::format("alarm {} ({}) set for the next minute", a.id, a.sound));
                break;
            }
            case 7:
                // The ringing window's buttons.
                if (alarms::any_ringing(app.run.alarm_watch)) {
                    if (pick(2) == 0) {
                        alarms::stop_ringing(app.run.alarm_watch);
                        note("Stop");
                    } else {
                        alarms::snooze_ringing(app.run.alarm_watch, h_.platform().now, wall().local_secs);
                        note("Snooze");
                    }
                    audio.stop_alert();
                }
                break;
            case 8:
                audio.play_click(app.pomodoro.activity, app.sound_level());
                note("scene click");
                break;
            case 9: {
                const std::string& sound = app.timers[pick(static_cast<std::uint32_t>(app.timers.size()))].sound;
                if (pick(2) == 0) {
                    audio.start_preview(audio.resolve(sound, audio::kTimerSound), app.alarm_level());
                    note(fmt::format("preview {}", sound));
                } else {
                    audio.stop_preview();
                }
                break;
            }
            case 10:
            case 11: {
                RecordingOutputs::Device& d = sound_->devices[pick(static_cast<std::uint32_t>(sound_->devices.size()))];
                switch (pick(5)) {
                    case 0: d.listed = !d.listed; break;
                    case 1: d.opens = !d.opens; break;
                    case 2: d.takes_writes = !d.takes_writes; break;
                    case 3: d.stalls = !d.stalls; break;
                    case 4: d.description += " (renamed)"; break;
                }
                note(fmt::format("device {}: listed {} opens {} writes {} stalls {}", d.name, d.listed, d.opens,
                                 d.takes_writes, d.stalls));
                break;
            }
            case 12:
                if (sound_->devices.size() < 6) {
                    sound_->devices.insert(sound_->devices.begin(), {fmt::format("new{}", sound_->devices.size()), "New card"});
                    note("a better device");
                }
                break;
            case 13:
                window_open_ = !window_open_;
                note(window_open_ ? "window opened" : "window closed");
                break;
            case 14:
                if (pick(4) == 0) {
                    h_.platform().wall_epoch += pick(2) == 0 ? 3600 : -3600;
                    note("wall clock jump");
                } else {
                    jump_ = 5.0 + pick(60);
                    note(fmt::format("{} s without a step", jump_));
                }
                break;
            default: break;
        }
    }

    // One step of the clocks, with the window (a whole frame) or without (the clock step alone, as
    // the program runs with its window closed), then the sound the outputs play until the next.
    void step() {
        record::VesperlyApp& app = h_.app();
        double dt = std::exchange(jump_, 0.0);
        if (dt == 0.0) {
            const double dts[] = {1.0 / 60.0, 0.25, 0.5, 1.0};
            dt = dts[pick(4)];
        }
        const bool muted = app.audio_muted;
        if (window_open_) {
            h_.frame(dt);
        } else {
            h_.platform().now += dt;
            program::clock_step(app, h_.platform(), h_.platform().now, wall());
            program::autosave(app, h_.platform().now);
            app.services.audio->close_when_silent();
        }
        const Moment m{muted, app.services.audio->alert_on()};
        // A gap longer than any of the pomodoro's sounds is heard in part: what still played then
        // went on unheard or comes in the next stretch.
        const std::vector<float> played = sound_->play(static_cast<std::size_t>(std::min(dt, 3.0) * kRate));
        hear(played, m);
        heard_secs_ += static_cast<double>(played.size()) / kRate;
    }

    // Per window of the spectrum: whether all of it played after a step with Mute on, whether an
    // alarm's sound was on in any of it, and the amplitude of each sound's lowest tone.
    struct Window {
        bool muted = true;
        bool alarm = false;
        std::array<double, std::size(kTones)> tones{};
    };

    // Listens to what played while `m` was so, a window of the spectrum at a time; with Mute on,
    // the pomodoro's sounds must not be there.
    void hear(const std::vector<float>& played, const Moment& m) {
        for (float sample : played) {
            if (listening_.empty()) window_ = {};
            listening_.push_back(sample);
            window_.muted = window_.muted && m.muted_step;
            window_.alarm = window_.alarm || m.alarm_on;
            if (listening_.size() < kWindow) continue;
            for (std::size_t t = 0; t < std::size(kTones); ++t) window_.tones[t] = tone_amplitude(listening_, 0, kTones[t]);
            for (std::size_t t = 0; window_.muted && t < std::size(kPomodoroSounds); ++t) {
                const PomodoroSound& sound = kPomodoroSounds[t];
                if (window_.tones[t] <= kHeard || !sound_heard(listening_, 0, sound)) continue;
                broken_.push_back(fmt::format("{:.1f} s: {} ({} Hz at {:.3f}) with Mute on", seconds_at(windows_.size()),
                                              sound.name, sound.hz, window_.tones[t]));
            }
            windows_.push_back(window_);
            listening_.clear();
        }
    }

    void check() {
        check_rises(windows_, broken_);
        if (broken_.empty()) return;
        std::string what;
        for (const std::string& line : broken_) what += line + "\n";
        what += "what happened:\n";
        for (const std::string& line : log_) what += line + "\n";
        ADD_FAILURE() << what;
    }

    // A tone that grows over two seconds, steadily and to twice its level, is a rise: only an
    // alarm's sound may.
    static void check_rises(const std::vector<Window>& ws, std::vector<std::string>& broken) {
        constexpr std::size_t kSpan = 10;  // windows: two seconds
        for (std::size_t t = 0; t < std::size(kTones); ++t) {
            const bool pomodoro = t < std::size(kPomodoroSounds);
            for (std::size_t w = 0; w + kSpan < ws.size(); ++w) {
                const auto span = std::span(ws).subspan(w, kSpan + 1);
                if (!pomodoro && std::any_of(span.begin(), span.end(), [](const Window& x) { return x.alarm; })) continue;
                bool steady = span.front().tones[t] > kHeard && span.back().tones[t] > 2.0 * span.front().tones[t];
                for (std::size_t k = 0; steady && k < kSpan; ++k) steady = span[k + 1].tones[t] >= 0.97 * span[k].tones[t];
                if (!steady) continue;
                broken.push_back(fmt::format("{:.1f} s: {} Hz rises from {:.3f} to {:.3f}", seconds_at(w), kTones[t],
                                             span.front().tones[t], span.back().tones[t]));
                break;
            }
        }
    }

    static double seconds_at(std::size_t window) { return static_cast<double>(window * kWindow) / kRate; }

    Harness h_;
    std::mt19937 rng_;
    const std::vector<unsigned char> clip660_ = fixture("sine660_0.3s.ogg");
    const std::vector<unsigned char> clip440_ = fixture("sine440_0.5s.ogg");
    RecordingOutputs* sound_ = nullptr;
    bool window_open_ = true;
    double jump_ = 0.0;
    double heard_secs_ = 0.0;
    std::vector<float> listening_;  // the window being heard
    Window window_;
    std::vector<Window> windows_;
    std::vector<std::string> broken_;
    std::vector<std::string> log_;
};

unsigned from_environment(const char* name, unsigned otherwise) {
    const char* value = std::getenv(name);
    return value != nullptr ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : otherwise;
}

// A few seeds in every run; VESPERLY_WALKS=<n> (and VESPERLY_WALK_SEED=<first>) walks more.
TEST(MuteWalk, MuteSilencesThePomodoroAndOnlyAlarmsRise) {
    const unsigned first = from_environment("VESPERLY_WALK_SEED", 1);
    const unsigned seeds = from_environment("VESPERLY_WALKS", 3);
    for (unsigned seed = first; seed < first + seeds && !HasFailure(); ++seed) {
        SCOPED_TRACE(fmt::format("seed {}", seed));
        Walk(seed).run(400);
    }
}

}  // namespace
