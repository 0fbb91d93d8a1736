/*
 * Runs the app in a harness, frame by frame, and checks which sounds begin when a pomodoro phase,
 * a timer or an alarm comes due. Sounds are recognised by their samples: the opening of a played
 * sound is compared with the same stretch of the known tones, scaled the way a voice would play
 * them, and one that matches none is called "another sound". Looking for started sounds uses them
 * up, so a later look in a test reports just what began in between. Timers are loaded paused and
 * set running by hand after the first frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/tones.h"
#include "harness.h"
#include "model/alarm.h"
#include "pomodoro/records.h"

namespace {

using testing_support::Harness;

constexpr float kVolume = 0.5f;
constexpr std::size_t kLength = 4800;  // the first 0.1 s of each sound

// The start of a tone as a voice plays it at the volume. The alarm's rises from silence over its
// first 20 seconds.
std::vector<float> tone_start(audio::Tone tone) {
    // A tone shorter than kLength is padded with silence, so the result has 4800 samples whatever
    // the tone's own length.
    std::vector<float> s = audio::synthesize(tone);
    s.resize(kLength, 0.0f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The index is divided by 960000, the samples in 20 seconds at 48 kHz. The last one used,
        // 4799, gives about 0.005, so with kVolume the alarm is scaled by at most 0.0025 here.
        const double rise = tone == audio::Tone::Alarm ? static_cast<double>(i) / (20.0 * 48000.0) : 1.0;
        s[i] = static_cast<float>(s[i] * kVolume * rise);
    }
    return s;
}

std::string name_of(const std::vector<float>& sound) {
    const struct {
        audio::Tone tone;
        const char* name;
    } tones[] = {{audio::Tone::WorkEnd, "work end"},
                 {audio::Tone::BreakEnd, "break end"},
                 {audio::Tone::TimerEnd, "timer end"},
                 {audio::Tone::Alarm, "alarm"},
                 {audio::Tone::Bowl, "bowl"}};
    for (const auto& t : tones) {
        const std::vector<float> expected = tone_start(t.tone);
        // This form of std::equal compares the lengths too, so a sound that is not 4800 samples
        // long matches nothing. The tolerance leaves room for rounding in the scaling.
        const bool same = std::equal(sound.begin(), sound.end(), expected.begin(), expected.end(),
                                     [](float a, float b) { return std::abs(a - b) <= 1e-6f; });
        if (same) return t.name;
    }
    return "another sound";
}

// The names of the sounds that started since the last look.
std::vector<std::string> started(Harness& h) {
    std::vector<std::string> names;
    for (const std::vector<float>& sound : h.sound().new_sounds(kLength)) names.push_back(name_of(sound));
    return names;
}

// Both volumes are kVolume because tone_start scales by that one number; with another volume a
// chime or an alarm would no longer match its expected samples.
settings::Settings at_volume(bool muted = false) {
    settings::Settings s;
    s.audio_volume = kVolume;
    s.alarm_volume = kVolume;
    s.audio_muted = muted;
    return s;
}

using Names = std::vector<std::string>;

// The largest absolute sample, and 0 for an empty sound, so a result above 0 proves that some
// sample is not silent.
float sound_checks_peak(const std::vector<float>& s) {
    float p = 0.0f;
    for (float v : s) p = std::max(p, std::abs(v));
    return p;
}

TEST(Sounds, APhaseThatEndsPlaysItsChime) {
    struct Case {
        const char* name;
        pomodoro::Phase phase;
        const char* chime;
    };
    for (const Case& c : {Case{"work", pomodoro::Phase::Work, "work end"},
                          Case{"short break", pomodoro::Phase::ShortBreak, "break end"},
                          Case{"long break", pomodoro::Phase::LongBreak, "break end"}}) {
        SCOPED_TRACE(c.name);
        settings::Settings s = at_volume();
        s.pomodoro.phase = c.phase;
        s.pomodoro.state = pomodoro::PomodoroState::Running;
        // With two seconds left, the first one-second frame leaves the phase running and the
        // second ends it, so the music and the chime can be checked apart.
        s.pomodoro.remaining_secs = 2;
        Harness h(s);
        h.frame();
        h.frame(1.0);
        // The music is not in the table of name_of. This look also uses it up, so that only the
        // chime is left for the next one.
        EXPECT_EQ(started(h), (Names{"another sound"})) << "the music of the running cycle";
        h.frame(1.0);
        EXPECT_EQ(h.app().pomodoro.state, pomodoro::PomodoroState::Idle);
        EXPECT_EQ(started(h), (Names{c.chime}));
        for (int i = 0; i < 5; ++i) h.frame(1.0);
        EXPECT_TRUE(started(h).empty());
    }
}

TEST(Sounds, TimersThatFinishTogetherPlayOneChime) {
    settings::Settings s = at_volume();
    for (std::uint64_t id : {1u, 2u}) s.timers.push_back({id, "Tea", 10, 2, model::TimerState::Paused, 0, ""});
    Harness h(s);
    h.frame();
    for (model::Timer& t : h.app().timers) t.state = model::TimerState::Running;
    h.frame(1.0);
    EXPECT_TRUE(started(h).empty());
    // Both timers had 2 seconds left and reach zero in this same frame: one chime for the two, but
    // a notification for each.
    h.frame(1.0);
    EXPECT_EQ(started(h), (Names{"timer end"}));
    EXPECT_EQ(h.platform().notifications.size(), 2u);
    for (const host::Notice& n : h.platform().notices) {
        EXPECT_EQ(n.kind, host::Notice::Kind::TimerFinished) << "the desktop gives it a Restart button by this";
    }
    EXPECT_EQ(h.platform().notices[1].subject, 2u);
}

// A finished timer plays the sound of its choice; of several that finish together, the first one's.
TEST(Sounds, ATimerFinishesWithItsOwnSound) {
    settings::Settings s = at_volume();
    s.timers.push_back({1, "Tea", 10, 1, model::TimerState::Paused, 0, "harp"});
    s.timers.push_back({2, "Eggs", 10, 1, model::TimerState::Paused, 0, ""});
    Harness h(s);
    h.frame();
    for (model::Timer& t : h.app().timers) t.state = model::TimerState::Running;
    h.frame(1.0);
    h.frame(1.0);
    ASSERT_EQ(h.app().timers[0].state, model::TimerState::Finished);
    EXPECT_EQ(started(h), (Names{"another sound"})) << "the Harp, not the Glass";
    // Only Eggs runs again. Tea stays finished, so its harp does not come first this time.
    h.app().timers[1].remaining_secs = 1;
    h.app().timers[1].state = model::TimerState::Running;
    h.frame(1.0);
    h.frame(1.0);
    EXPECT_EQ(started(h), (Names{"timer end"})) << "none chosen: the Glass";
}

// A Unix time from a local date and time in the process's zone.
std::int64_t local(const char* text) {
    std::tm t{};
    strptime(text, "%Y-%m-%d %H:%M:%S", &t);
    // Left at zero, this field would mean that daylight saving is off; a negative value has mktime
    // work it out from the zone's rules for that date.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST(Sounds, ARingingAlarmPlaysItsSoundUntilStoppedAndSnoozeSilencesIt) {
    settings::Settings s = at_volume();
    s.active_tab = 3;
    s.alarms.push_back({1, 7, 30, {true, true, true, true, true, true, true}, true, "Wake up", true, "", 10, 10});
    Harness h(s);
    // 07:29:59 at the next frame, 07:30:00 at the one after.
    h.platform().wall_epoch =
        local("2025-01-06 07:29:59") - static_cast<std::int64_t>(std::floor(h.platform().now + 1.0));
    h.frame(1.0);
    EXPECT_TRUE(started(h).empty());
    h.frame(1.0);
    ASSERT_TRUE(h.has("Stop"));
    EXPECT_EQ(started(h), (Names{"alarm"}));
    EXPECT_TRUE(h.app().services.audio->alert_playing());
    for (int i = 0; i < 30; ++i) h.frame(1.0);
    EXPECT_TRUE(started(h).empty()) << "the same voice goes on";
    EXPECT_TRUE(h.app().services.audio->alert_playing());

    h.click("Snooze");
    EXPECT_FALSE(h.app().services.audio->alert_playing());
    // One step of 600 seconds passes the whole snooze, so the alarm must ring again within this
    // single frame.
    h.frame(600.0);
    ASSERT_TRUE(h.has("Stop"));
    EXPECT_EQ(started(h), (Names{"alarm"})) << "rings again after the snooze";
    h.click("Stop");
    EXPECT_FALSE(h.app().services.audio->alert_playing());
}

TEST(Sounds, AnAlarmRingsWithItsChosenSound) {
    settings::Settings s = at_volume();
    s.active_tab = 3;
    s.alarms.push_back({1, 7, 30, {true, true, true, true, true, true, true}, true, "", true, "marimba", 10, 10});
    Harness h(s);
    // Example: with now at 0.4, floor(1.4) takes off 1 second, and after the next frame, at 1.4,
    // the wall clock reads 07:29:59.4, still short of the alarm.
    h.platform().wall_epoch =
        local("2025-01-06 07:29:59") - static_cast<std::int64_t>(std::floor(h.platform().now + 1.0));
    h.frame(1.0);
    h.frame(1.0);
    ASSERT_TRUE(h.has("Stop"));
    const std::vector<std::vector<float>> sounds = h.sound().new_sounds(48000);
    ASSERT_EQ(sounds.size(), 1u);
    // Cut back to kLength first: at 48000 samples the length alone would rule out a match, and the
    // check would prove nothing.
    EXPECT_EQ(name_of(std::vector<float>(sounds[0].begin(), sounds[0].begin() + kLength)), "another sound");
    EXPECT_GT(sound_checks_peak(sounds[0]), 0.0f) << "the Marimba sounds, rising";
}

// Mute is for the pomodoro: its chime and music stay silent; a timer that finishes is heard at the
// alarm volume.
TEST(Sounds, MutedThePomodoroIsSilentAndAFinishedTimerIsHeard) {
    settings::Settings s = at_volume(true);
    s.pomodoro.state = pomodoro::PomodoroState::Running;
    s.pomodoro.remaining_secs = 1;
    s.timers.push_back({1, "Tea", 10, 1, model::TimerState::Paused, 0, ""});
    Harness h(s);
    h.frame();
    EXPECT_EQ(h.sound().opened(), 0u) << "no music while muted";
    h.app().timers[0].state = model::TimerState::Running;
    // Three seconds outlast the one second left on both the pomodoro and the timer, so both end
    // here.
    for (int i = 0; i < 3; ++i) h.frame(1.0);
    EXPECT_EQ(h.app().timers[0].state, model::TimerState::Finished);
    EXPECT_EQ(h.app().pomodoro.state, pomodoro::PomodoroState::Idle);
    EXPECT_EQ(started(h), (Names{"timer end"}));
}

}  // namespace
