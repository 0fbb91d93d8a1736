// When the clocks next change: a plain function of the record as the clock step left it.
#include "app/next_change.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "alarms/bell.h"
#include "audio/audio.h"
#include "audio/outputs.h"
#include "clocks/wall_time.h"
#include "record/record.h"
#include "recording_outputs.h"

namespace {

// With now at 100 rather than 0, a delay mixed up with a point in time shows as a wrong number:
// next_change returns a delay from now, while the table below lists points in input time.
constexpr double kNow = 100.0;
// 2025-01-06 07:29:50 on a local clock at UTC: ten seconds before a minute turns.
constexpr clocks::WallTime kWall{1736148590, 1736148590};

// The hour and minute are passed through unchecked, so a case can build a time that no day has,
// such as 24:00 or 7:60.
model::Alarm alarm_at(std::uint32_t hour, std::uint32_t minute, bool enabled) {
    return model::Alarm{.id = 1, .hour = hour, .minute = minute, .days = {}, .enabled = enabled, .label = "", .vibrate = false, .sound = "", .snooze_minutes = 10,
                        .ring_minutes = 10};
}

// No sound device at all.
class NoOutputs final : public audio::Outputs {
public:
    // An empty list and a null from open leave no way to get an output, so an alert started on top
    // of this stays without one.
    std::vector<audio::backend::Device> list() override { return {}; }
    bool discards(const audio::backend::Device&) override { return false; }
    std::unique_ptr<audio::backend::Output> open(const audio::backend::Device&,
                                                 std::shared_ptr<std::atomic<bool>>) override {
        return nullptr;
    }
};

// A record as the clock step of a frame at kNow left it: nothing running, the autosave clean.
struct Clocks {
    // The cast to the base pointer on the first branch is needed because pointers to two unrelated
    // subclasses share no common type for the conditional operator; the second branch then
    // converts to it.
    explicit Clocks(bool sound)
        : app(settings::Settings{}, nullptr,
              sound ? std::unique_ptr<audio::Outputs>(std::make_unique<testing_support::RecordingOutputs>())
                    : std::make_unique<NoOutputs>()) {
        // The tests pass the same kNow to next_change, so no time has gone by since this frame and
        // the quarter second in the accumulator leaves 0.75 s to the next tick.
        app.run.last_frame_time = kNow;
        app.run.tick_accumulator = 0.25;
        // Two seconds of the autosave's spacing are used up. The case that expects 3 s more
        // therefore fixes the spacing at 5 s: 98 + 5 = 103.
        app.autosave.last_save_time = kNow - 2.0;
    }
    record::VesperlyApp app;
};

TEST(NextChange, IsTheEarliestMomentAnythingCanChange) {
    struct Case {
        const char* name;
        std::function<void(record::VesperlyApp&)> set_up;
        std::optional<double> expected;  // as an input time
        // Left out by the cases that do not care, which then get the recording outputs; only the
        // two alert cases at the end pass false.
        bool sound = true;                // a sound device opens
    };
    using App = record::VesperlyApp;
    const Case cases[] = {
        {"nothing runs", [](App&) {}, std::nullopt},
        {"a stopwatch runs (it shows every frame only where it is shown)",
         [](App& a) { a.run.stopwatch.stopwatch_running = true; }, std::nullopt},
        {"a running timer, a quarter into its second: when the accumulator fills",
         [](App& a) { a.autosave.timers_running = true; }, kNow + 0.75},
        {"a running pomodoro just before its second", [](App& a) {
             a.pomodoro.state = pomodoro::PomodoroState::Running;
             // 1 - 0.96 leaves 0.04 s, so a pomodoro waits on the same accumulator as the timers.
             a.run.tick_accumulator = 0.96;
         }, kNow + 0.04},
        {"a paused pomodoro", [](App& a) { a.pomodoro.state = pomodoro::PomodoroState::Paused; }, std::nullopt},
        {"an alarm switched on: the wall clock's next minute",
         [](App& a) { a.alarms.push_back(alarm_at(7, 30, true)); }, kNow + 10.0},
        {"an alarm hours away still looks at every minute",
         [](App& a) { a.alarms.push_back(alarm_at(19, 0, true)); }, kNow + 10.0},
        {"alarms switched off, or at no time of day", [](App& a) {
             a.alarms.push_back(alarm_at(7, 30, false));
             // An hour of 24 or a minute of 60 never matches the clock, so even a switched-on
             // alarm must not cause a wake-up every minute.
             a.alarms.push_back(alarm_at(24, 0, true));
             a.alarms.push_back(alarm_at(7, 60, true));
         }, std::nullopt},
        {"a ring ends by itself after ten minutes",
         [](App& a) { a.run.alarm_watch.rings.push_back({1, 7, 30, "", false, kNow - 30.0, 0, "", 10, 10}); },
         kNow - 30.0 + 600.0},
        {"or after its own ring length", [](App& a) {
             // The ring began at 70 and its own length is 1 minute, so it ends at 70 + 60 = 130,
             // which is 30 s from now.
             a.run.alarm_watch.rings.push_back({1, 7, 30, "", false, kNow - 30.0, 0, "", 1, 10});
         }, kNow + 30.0},
        {"a snooze ends", [](App& a) {
             a.run.alarm_watch.rings.push_back({1, 7, 30, "", false, kNow - 30.0, 0, "", 10, 10});
             // For a snoozed entry the same time field holds the end of the snooze instead of the
             // start of the ring. That is 220 here, ahead of the other ring's end at 670.
             a.run.alarm_watch.rings.push_back({2, 7, 0, "", true, kNow + 120.0, 0, "", 10, 10});
         }, kNow + 120.0},
        {"a look for changes is due when the autosave's spacing ends",
         [](App& a) { a.autosave.autosave_due = true; }, kNow + 3.0},
        {"the earliest of a snooze, the autosave and a running timer", [](App& a) {
             // The candidates are 100.5 for the snooze, 103 for the autosave and 100.75 for the
             // timer, so the snooze wins.
             a.run.alarm_watch.rings.push_back({2, 7, 0, "", true, kNow + 0.5, 0, "", 10, 10});
             a.autosave.autosave_due = true;
             a.autosave.timers_running = true;
         }, kNow + 0.5},
        {"a running timer comes before the minute", [](App& a) {
             a.alarms.push_back(alarm_at(7, 30, true));
             a.autosave.timers_running = true;
         }, kNow + 0.75},
        {"a sound that plays keeps the device watch going", [](App& a) {
             a.services.audio->play_pcm(std::vector<float>(4800, 0.1f), {1.0f, false});
             // Device checks are a second apart: the last one at 99.6 puts the next at 100.6.
             a.services.audio->device_check(kNow - 0.4);
         }, kNow + 0.6},
        {"the alarm's sound waits for an output to open", [](App& a) {
             a.services.audio->device_check(kNow - 0.2);
             // Nothing can open here, so the pending alert alone keeps the checks going, the next
             // one at 99.8 + 1 = 100.8.
             a.services.audio->start_alert(std::vector<float>(4800, 0.1f), {1.0f, false});
         }, kNow + 0.8, false},
        {"the History window shown: the local day's turn",
         [](App& a) { a.history_window.shown = true; }, kNow + 16.0 * 3600.0 + 30.0 * 60.0 + 10.0},
        {"the History window and a running timer", [](App& a) {
             // From 07:29:50 to midnight is 16 h 30 min 10 s, far behind the timer's 0.75 s.
             a.history_window.shown = true;
             a.autosave.timers_running = true;
         }, kNow + 0.75},
        {"the alarm's sound muted waits for nothing", [](App& a) {
             a.services.audio->device_check(kNow - 0.2);
             a.services.audio->start_alert(std::vector<float>(4800, 0.1f), {1.0f, true});
         }, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clocks clocks(c.sound);
        c.set_up(clocks.app);
        const std::optional<double> next = program::next_change(clocks.app, kNow, kWall);
        // This must stop the test on a mismatch, because the comparison below reads c.expected
        // without looking whether it holds a value.
        ASSERT_EQ(next.has_value(), c.expected.has_value());
        if (next) {
            EXPECT_NEAR(kNow + *next, *c.expected, 1e-5);
        }
    }
}

// The wall clock read 0.4 s into its second: the minute turns 9.6 s later, and the alarm is met
// as it turns rather than up to a second after.
TEST(NextChange, MeetsTheMinuteAsItTurns) {
    Clocks clocks(true);
    clocks.app.alarms.push_back(alarm_at(7, 30, true));
    // The table's calls leave out the last argument and expect the full 10 s to the minute; here
    // 0.4 s of the current second is already gone, so 10 - 0.4 = 9.6.
    const std::optional<double> next = program::next_change(clocks.app, kNow, kWall, 0.4);
    ASSERT_TRUE(next.has_value());
    EXPECT_NEAR(kNow + *next, kNow + 9.6, 1e-9);
}

}  // namespace
