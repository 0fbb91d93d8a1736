#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "alarms/bell.h"
#include "audio/audio.h"
#include "harness.h"
#include "model/alarm.h"
#include "pomodoro/records.h"

namespace {

using testing_support::Harness;
using Notes = std::vector<std::pair<std::string, std::string>>;

model::Alarm alarm_at(std::uint64_t id, std::uint32_t hour, std::uint32_t minute, model::Days days,
                      std::string label = {}) {
    model::Alarm a;
    a.id = id;
    a.hour = hour;
    a.minute = minute;
    a.days = days;
    a.enabled = true;
    a.vibrate = true;
    a.label = std::move(label);
    return a;
}

constexpr model::Days kEveryDay{true, true, true, true, true, true, true};

// A Unix time from a local date and time in the process's zone.
std::int64_t local(const char* text) {
    std::tm t{};
    strptime(text, "%Y-%m-%d %H:%M:%S", &t);
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Sets the wall clock so that a frame `dt` seconds from now reads `text`.
void set_wall(Harness& h, const char* text, double dt = 1.0) {
    h.platform().wall_epoch = local(text) - static_cast<std::int64_t>(std::floor(h.platform().now + dt));
}

// Once alarm "Wake up" and a daily one without label, both at 07:30, on the Stopwatch tab.
settings::Settings two_alarms(bool muted = false) {
    settings::Settings s;
    s.active_tab = 3;
    s.audio_muted = muted;
    s.alarms = {alarm_at(1, 7, 30, {}, "Wake up"), alarm_at(2, 7, 30, kEveryDay)};
    s.next_alarm_id = 3;
    return s;
}

// Runs one-second frames from 07:29:58 until both alarms ring at 07:30:00, then lets the window
// settle its size.
void ring(Harness& h) {
    set_wall(h, "2025-01-06 07:29:58");
    h.frame(1.0);
    h.frame(1.0);
    ASSERT_FALSE(h.has("Stop"));
    h.frame(1.0);
    ASSERT_TRUE(h.has("Stop")) << "the window shows in the frame the alarm rings";
    for (int i = 0; i < 3; ++i) h.frame();
}

TEST(AlarmRing, OnItsMinuteTheWindowSoundNotificationAndAttentionComeTogether) {
    Harness h(two_alarms());
    ring(h);
    EXPECT_TRUE(h.has("Snooze"));
    EXPECT_TRUE(h.app().services.audio->alert_on());
    EXPECT_EQ(h.platform().notifications, (Notes{{"Alarm 07:30", "Wake up"}, {"Alarm 07:30", ""}}));
    EXPECT_EQ(h.platform().attention_requests, 1);
    // The one-time alarm turned itself off, and that was written at once.
    EXPECT_FALSE(h.app().alarms[0].enabled);
    EXPECT_TRUE(h.app().alarms[1].enabled);
    ASSERT_FALSE(h.writes().empty());
    EXPECT_FALSE(h.writes().back().alarms[0].enabled);

    h.click("Stop");
    EXPECT_FALSE(h.app().services.audio->alert_on()) << "silent in the frame of the click";
    h.frame();
    EXPECT_FALSE(h.has("Stop"));
    for (int i = 0; i < 120; ++i) h.frame(1.0);  // two more minutes: nothing rings again today
    EXPECT_FALSE(h.has("Stop"));
    EXPECT_EQ(h.platform().notifications.size(), 2u);
}

TEST(AlarmRing, SnoozeRingsAgainTenMinutesLater) {
    Harness h(two_alarms());
    ring(h);
    h.click("Snooze");
    EXPECT_FALSE(h.app().services.audio->alert_on());
    h.frame();
    EXPECT_FALSE(h.has("Stop"));
    h.frame(598.0);
    EXPECT_FALSE(h.has("Stop"));
    h.frame(2.0);
    EXPECT_TRUE(h.has("Stop"));
    EXPECT_TRUE(h.app().services.audio->alert_on());
    // Each alarm's ring, what each snooze says, and each ring again.
    ASSERT_EQ(h.platform().notifications.size(), 6u);
    EXPECT_EQ(h.platform().notices[2].kind, host::Notice::Kind::Snoozed);
    EXPECT_EQ(h.platform().notifications[2], (std::pair<std::string, std::string>("Snoozed until 07:40", "Wake up")));
    EXPECT_EQ(h.platform().notifications[3].first, "Snoozed until 07:40");
    EXPECT_EQ(h.platform().attention_requests, 2);
}

// An alarm of five minutes' snooze and one minute's ring: the card, the notification and the
// second ring keep to them, and the ring stops by itself after its minute.
TEST(AlarmRing, EachAlarmKeepsItsOwnSnoozeAndRingLengths) {
    settings::Settings s = two_alarms();
    s.alarms.pop_back();
    s.alarms[0].snooze_minutes = 5;
    s.alarms[0].ring_minutes = 1;
    s.active_tab = 2;
    Harness h(s);
    ring(h);
    h.click("Snooze");
    h.frame();
    ASSERT_GE(h.platform().notifications.size(), 2u);
    EXPECT_EQ(h.platform().notifications[1].first, "Snoozed until 07:35");
    EXPECT_TRUE(h.has("Cancel snooze"));
    EXPECT_TRUE(h.items().find_text("Snoozed until 07:35")) << "the card says so too";
    h.frame(298.0);
    EXPECT_FALSE(h.has("Stop"));
    h.frame(2.0);
    ASSERT_TRUE(h.has("Stop")) << "rings again after five minutes";
    h.frame(59.0);
    EXPECT_TRUE(h.app().services.audio->alert_on());
    h.frame(1.0);
    EXPECT_FALSE(h.app().services.audio->alert_on()) << "a one-minute ring stops by itself";
    h.frame();
    EXPECT_FALSE(h.has("Stop"));
}

TEST(AlarmRing, StopsByItselfAfterTenMinutes) {
    Harness h(two_alarms());
    ring(h);
    h.frame(599.0);
    EXPECT_TRUE(h.has("Stop"));
    h.frame(1.0);
    EXPECT_FALSE(h.has("Stop"));
    EXPECT_FALSE(h.app().services.audio->alert_on());
}

// Mute is for the pomodoro's music, chimes and scene sounds: a user who mutes the focus music does
// not sleep through the alarm.
TEST(AlarmRing, MutedFocusSoundTheAlarmIsStillHeard) {
    Harness h(two_alarms(true));
    ring(h);
    EXPECT_TRUE(h.app().services.audio->alert_on());
    EXPECT_TRUE(h.app().services.audio->alert_playing());
    EXPECT_TRUE(h.app().services.audio->has_output());
    EXPECT_EQ(h.platform().notifications.size(), 2u);
}

TEST(AlarmRing, ShowsOverAnOpenDialogWhichStaysOpenUnderneath) {
    settings::Settings s = two_alarms(true);
    s.active_tab = 2;
    Harness h(s);
    h.frame();
    h.click("+");
    ASSERT_EQ(h.app().alarms_tab.alarm_editor, record::Editor::New);
    ring(h);
    EXPECT_TRUE(h.has("Add")) << "the New alarm window stays";
    EXPECT_FALSE(h.has_add_button());
    // The buttons sit like those of the other dialogs: Snooze at the left, Stop at the right.
    const auto* snooze = h.item("Snooze");
    const auto* stop = h.item("Stop");
    ASSERT_TRUE(snooze && stop);
    EXPECT_FLOAT_EQ(snooze->max.x - snooze->min.x, 110.0f);
    EXPECT_FLOAT_EQ(stop->max.x - stop->min.x, 130.0f);
    EXPECT_FLOAT_EQ(stop->max.y - stop->min.y, 44.0f);
    EXPECT_FLOAT_EQ(snooze->min.y, stop->min.y);
    EXPECT_GE(stop->max.x - snooze->min.x, 300.0f);
    EXPECT_NEAR((snooze->min.x + stop->max.x) * 0.5f, 210.0f, 1.0f) << "centred in the window";

    h.click("Stop");
    EXPECT_EQ(h.app().alarms_tab.alarm_editor, record::Editor::New);
    EXPECT_TRUE(h.has("Add"));
}

TEST(AlarmRing, DeletingTheRingingAlarmEndsItsRing) {
    settings::Settings s = two_alarms(true);
    s.alarms.erase(s.alarms.begin());
    s.active_tab = 2;
    Harness h(s);
    ring(h);
    h.click("X");
    h.frame();
    EXPECT_TRUE(h.app().alarms.empty());
    EXPECT_FALSE(h.has("Stop"));
    EXPECT_FALSE(h.app().services.audio->alert_on());
}

TEST(AlarmRing, AlarmsMissedWhileClosedDoNotRing) {
    Harness h(two_alarms(true));
    set_wall(h, "2025-01-06 07:30:00");
    h.frame(1.0);
    h.frame(1.0);
    EXPECT_FALSE(h.has("Stop"));
    EXPECT_TRUE(h.platform().notifications.empty());
    EXPECT_TRUE(h.app().alarms[0].enabled);
}

TEST(TimerAlert, AFinishedTimerNotifiesOnce) {
    settings::Settings s;
    s.audio_muted = true;
    for (std::uint64_t id : {1u, 2u}) {
        model::Timer t;
        t.id = id;
        t.label = id == 1 ? "Tea" : "Eggs";
        t.total_secs = t.remaining_secs = id == 1 ? 2 : 3;
        s.timers.push_back(t);
    }
    Harness h(s);
    h.frame();
    for (model::Timer& t : h.app().timers) t.state = model::TimerState::Running;
    for (int i = 0; i < 6; ++i) h.frame(1.0);
    EXPECT_EQ(h.platform().notifications, (Notes{{"Timer finished: Tea", ""}, {"Timer finished: Eggs", ""}}));
    EXPECT_EQ(h.platform().attention_requests, 0);
    EXPECT_FALSE(h.has("Stop")) << "a timer has no ringing window";
}

// A resume after ten minutes of sleep: the input time jumps by 600 s in one frame.
TEST(ClockStep, ATenMinuteJumpCountsInFull) {
    settings::Settings s;
    s.audio_muted = true;
    s.alarms = {alarm_at(1, 7, 35, kEveryDay)};
    for (std::uint32_t secs : {300u, 1000u}) {
        model::Timer t;
        t.id = secs;
        t.label = secs == 300 ? "Tea" : "Bread";
        t.total_secs = t.remaining_secs = secs;
        s.timers.push_back(t);
    }
    Harness h(s);
    set_wall(h, "2025-01-06 07:29:00");
    h.frame(1.0);
    for (model::Timer& t : h.app().timers) t.state = model::TimerState::Running;
    h.app().pomodoro.state = pomodoro::PomodoroState::Running;
    h.app().pomodoro.remaining_secs = 1500;
    h.app().run.stopwatch.stopwatch_running = true;
    h.app().run.stopwatch.stopwatch_elapsed = 12.5;

    h.frame(600.0);
    EXPECT_EQ(h.app().timers[0].state, model::TimerState::Finished);
    EXPECT_EQ(h.app().timers[0].remaining_secs, 0u);
    EXPECT_EQ(h.app().timers[1].remaining_secs, 400u);
    EXPECT_EQ(h.app().pomodoro.remaining_secs, 900u);
    EXPECT_DOUBLE_EQ(h.app().run.stopwatch.stopwatch_elapsed, 612.5);
    // The alarm whose minute passed during the sleep rings, 4 minutes late; the finished timer is
    // announced once.
    EXPECT_TRUE(h.has("Stop"));
    EXPECT_EQ(h.platform().notifications, (Notes{{"Timer finished: Tea", ""}, {"Alarm 07:35", ""}}));
    h.frame(1.0);
    EXPECT_EQ(h.platform().notifications.size(), 2u);

    // A break that runs out during the sleep ends once; the next phase waits.
    h.app().pomodoro.phase = pomodoro::Phase::ShortBreak;
    h.app().pomodoro.remaining_secs = 300;
    h.frame(600.0);
    EXPECT_EQ(h.app().pomodoro.phase, pomodoro::Phase::Work);
    EXPECT_EQ(h.app().pomodoro.state, pomodoro::PomodoroState::Idle);
}

}  // namespace

namespace {

// Thousands of alarms ringing at once: the window lists the lines on screen, scrolls through the
// rest and fits the window; long labels end with an ellipsis.
TEST(AlarmRing, ManyRingingAlarmsBuildOnlyTheLinesOnScreen) {
    settings::Settings s;
    s.active_tab = 3;
    s.audio_muted = true;
    for (std::uint64_t i = 1; i <= 3000; ++i) {
        s.alarms.push_back(alarm_at(i, 7, 30, kEveryDay, i == 2 ? std::string(5000, 'w') : "Alarm " + std::to_string(i)));
    }
    s.next_alarm_id = 3001;
    Harness h(s, ImVec2(360.0f, 600.0f));
    ring(h);
    ASSERT_EQ(alarms::ringing(h.app().run.alarm_watch).size(), 3000u);
    std::size_t lines = 0;
    bool cut = false;
    for (const auto& t : h.items().texts()) {
        if (t.text.starts_with("Alarm ")) ++lines;
        if (t.text.starts_with("www")) {
            cut = t.text.ends_with("\u2026");
            EXPECT_LE(t.max.x, 360.0f);
        }
    }
    EXPECT_GT(lines, 3u);
    EXPECT_LT(lines, 40u);
    EXPECT_TRUE(cut);
    const auto* stop = h.item("Stop");
    ASSERT_NE(stop, nullptr);
    EXPECT_LE(stop->max.y, 600.0f) << "the buttons stay on the screen";
    h.click("Stop");
    EXPECT_FALSE(alarms::any_ringing(h.app().run.alarm_watch));
}

}  // namespace
