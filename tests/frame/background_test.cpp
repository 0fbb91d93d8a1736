// A clock that can be closed: what keeps the program going with its window closed, what a close
// does, how long it may sleep, and what the window shows of it (the switches, a snoozed alarm).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "alarms/bell.h"
#include "app/desktop_side.h"
#include "app/next_change.h"
#include "app/pending.h"
#include "app/tray_icon.h"
#include "harness.h"
#include "../unit/alarm_builder.h"
#include "model/alarm.h"
#include "pomodoro/records.h"

namespace {

using testing_support::Harness;


using testing_support::alarm;
using testing_support::kEveryDay;

// Reads `text` as local time and gives seconds since the epoch, so the tests can name wall clock
// times whatever time zone they run in.
std::int64_t local(const char* text) {
    std::tm t{};
    strptime(text, "%Y-%m-%d %H:%M:%S", &t);
    // -1 lets mktime work out whether daylight saving applies on that date. The 0 left by the
    // initialiser would declare standard time and put summer dates an hour off.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Sets the wall clock so that a frame `dt` seconds from now reads `text`.
void set_wall(Harness& h, const char* text, double dt = 1.0) {
    // The wall clock is this base plus the elapsed input time, so the base is the wanted time less
    // the whole seconds that will have passed. With `now` at 10.5 and `dt` at 1.0, floor(11.5) =
    // 11 is taken off. `dt` has to match the step of the next frame, or that frame reads another
    // time.
    h.platform().wall_epoch = local(text) - static_cast<std::int64_t>(std::floor(h.platform().now + dt));
}

// Rings a one-time 07:30 alarm (on the Alarms tab).
void ring_once_alarm(Harness& h) {
    // The first frame reads 07:29:59 and the second 07:30:00, so the watch sees the alarm's minute
    // begin.
    set_wall(h, "2025-01-06 07:29:59");
    h.frame(1.0);
    h.frame(1.0);
    ASSERT_TRUE(h.has("Stop"));
    h.frame();
}

// One alarm at 07:30 with no days set, which makes it a one-time alarm; tests that need a daily
// one set its days afterwards.
settings::Settings with_alarm(bool enabled, bool background = true) {
    settings::Settings s;
    s.active_tab = 2;
    s.audio_muted = true;
    s.alarms = {alarm(1, 7, 30, {}, enabled)};
    s.next_alarm_id = 2;
    s.run_in_background = background;
    return s;
}

TEST(Background, WhatIsPendingKeepsTheProgramGoingWhenTheWindowCloses) {
    struct Case {
        const char* name;
        settings::Settings settings;
        bool pending;
    };
    settings::Settings nothing;
    settings::Settings timer_paused = nothing;
    timer_paused.timers.push_back({1, "Tea", 300, 120, model::TimerState::Paused, 0, ""});
    settings::Settings timer_finished = nothing;
    timer_finished.timers.push_back({1, "Tea", 300, 0, model::TimerState::Finished, 0, ""});
    settings::Settings pomodoro_paused = nothing;
    pomodoro_paused.pomodoro.state = pomodoro::PomodoroState::Paused;
    settings::Settings pomodoro_running = nothing;
    pomodoro_running.pomodoro.state = pomodoro::PomodoroState::Running;
    // Only what will go on or go off by itself counts as pending; paused and finished things wait
    // for the user. A running timer has no case here, because a loaded timer comes back paused,
    // while a running pomodoro stays running through the load.
    const Case cases[] = {
        {"nothing", nothing, false},
        {"an alarm switched off", with_alarm(false), false},
        {"an enabled alarm", with_alarm(true), true},
        {"a paused timer", timer_paused, false},
        {"a finished timer", timer_finished, false},
        {"a paused pomodoro", pomodoro_paused, false},
        {"a running pomodoro", pomodoro_running, true},
    };
    for (const Case& c : cases) {
        Harness h(c.settings);
        h.frame();
        EXPECT_EQ(program::pending(h.app()), c.pending) << c.name;
        // With the background switch left at its default, the answer to a close follows pending()
        // alone.
        EXPECT_EQ(program::on_close(h.app()), c.pending ? program::OnClose::KeepRunning : program::OnClose::Quit) << c.name;
    }
}

TEST(Background, ARunningTimerIsPendingAndTheSwitchOffMakesACloseQuit) {
    settings::Settings s;
    s.timers.push_back({1, "Tea", 300, 120, model::TimerState::Paused, 0, ""});
    Harness h(s);
    h.frame();
    EXPECT_FALSE(program::pending(h.app())) << "loaded timers come back paused";
    // The state is set on the live record, since loading would have paused the timer.
    h.app().timers[0].state = model::TimerState::Running;
    EXPECT_EQ(program::on_close(h.app()), program::OnClose::KeepRunning);
    h.app().run_in_background = false;
    // pending() does not look at the switch; on_close() combines the two. The same running timer
    // is therefore still pending, yet the close quits.
    EXPECT_TRUE(program::pending(h.app()));
    EXPECT_EQ(program::on_close(h.app()), program::OnClose::Quit);
}

// Once the one-time alarm has switched itself off, its `enabled` flag no longer speaks for it.
// What keeps the program going must come from the ring held in `alarm_watch`, first ringing and
// then snoozed.
TEST(Background, AnAlarmThatRingsOrIsSnoozedIsPendingAfterItSwitchedItselfOff) {
    Harness h(with_alarm(true));
    ring_once_alarm(h);
    EXPECT_FALSE(h.app().alarms[0].enabled) << "a one-time alarm switches itself off as it rings";
    EXPECT_EQ(program::on_close(h.app()), program::OnClose::KeepRunning) << "ringing";
    h.click("Snooze");
    EXPECT_EQ(program::on_close(h.app()), program::OnClose::KeepRunning) << "snoozed";
    // With the snooze gone neither the alarm list nor the watch holds anything, so a close quits.
    alarms::cancel_snooze(h.app().run.alarm_watch, 1);
    EXPECT_EQ(program::on_close(h.app()), program::OnClose::Quit);
}

TEST(Background, SleepsUntilTheNextChangeOfTheClocks) {
    Harness h;
    h.frame(6.0);  // past the autosave's first spacing: it has looked, nothing is due for it
    // A step of 0.0 sets the time for the current moment; the short frame that follows still reads
    // 07:00:20.
    set_wall(h, "2025-01-06 07:00:20", 0.0);
    h.frame();
    const auto next = [&] { return program::next_change(h.app(), h.platform().now, h.platform().wall_time()); };
    EXPECT_EQ(next(), std::nullopt) << "nothing changes by itself";

    h.app().alarms.push_back(alarm(1, 9, 0, kEveryDay));
    ASSERT_TRUE(next().has_value());
    // The answer is the time to the next full minute, not to the alarm itself: 60 - 20 = 40 s,
    // though 09:00 is two hours away.
    EXPECT_DOUBLE_EQ(*next(), 40.0) << "an alarm is due at the start of a minute";

    h.app().timers.push_back({1, "Tea", 300, 120, model::TimerState::Running, 0, ""});
    // The timer was added behind the views' back. Having the frame below write it at once keeps a
    // save that is still due from setting a wake-up of its own.
    h.app().autosave.save_now = true;  // as every timer action of a view does
    h.frame(0.25);
    ASSERT_TRUE(next().has_value());
    // The accumulator holds the part of the current second already counted: with 0.25 in it, 0.75
    // s are left.
    EXPECT_NEAR(*next(), 1.0 - h.app().run.tick_accumulator, 1e-5) << "a running timer changes at the next whole second";
    h.app().timers[0].state = model::TimerState::Paused;
    h.app().autosave.save_now = true;
    h.app().alarms.clear();
    // A frame of no length lets the autosave deal with the changes without moving the clocks.
    h.frame(0.0);

    // The ring is put straight into the watch, with its snooze ending 300 s from now. The timer is
    // paused and the alarms are cleared, so nothing else can come earlier.
    h.app().run.alarm_watch.rings.push_back({7, 7, 30, "", true, h.platform().now + 300.0, 0, "", 10, 10});
    ASSERT_TRUE(next().has_value());
    EXPECT_NEAR(*next(), 300.0, 1e-9) << "a snooze ends";
}

TEST(Background, TheClockJumpingOverAnAlarmSaysItWasMissedAndDoesNotRingIt) {
    settings::Settings s = with_alarm(true);
    s.alarms[0].days = kEveryDay;
    Harness h(s);
    // This first frame gives the watch a time before the alarm, so that the jump below has a start
    // to be measured from.
    set_wall(h, "2025-01-06 07:00:00");
    h.frame(1.0);
    // A suspend from 07:00 to 07:50: twenty minutes past the alarm, more than the grace.
    set_wall(h, "2025-01-06 07:50:00", 3000.0);
    h.frame(3000.0);
    EXPECT_FALSE(h.has("Stop"));
    ASSERT_EQ(h.platform().notices.size(), 1u);
    EXPECT_EQ(h.platform().notices[0].kind, host::Notice::Kind::MissedAlarm);
    EXPECT_EQ(h.platform().notices[0].summary, "Missed alarm 07:30");
    h.frame(1.0);
    EXPECT_EQ(h.platform().notices.size(), 1u) << "said once";
}

// A phase that runs out says what was done and what comes; with auto-start off the notice is about
// the phase that waits for Start (its button starts it).
TEST(Background, APhaseThatEndsNotifies) {
    // `subject` is what the notice's button acts on: 0 when no phase waits, otherwise one more
    // than the number of the waiting phase. The added 1 keeps a phase numbered 0 apart from
    // "none".
    struct Case {
        pomodoro::Phase phase;
        std::uint32_t completed;
        bool autostart;
        const char* summary;
        const char* body;
        std::uint64_t subject;
    };
    // The second case starts with 3 rounds completed, so the round that ends is the fourth and
    // earns the long break. Its auto-start is on, so nothing waits and the subject is 0.
    const Case cases[] = {
        {pomodoro::Phase::Work, 0, false, "Break time", "25 minutes of Work done \u2014 5-minute break",
         1 + static_cast<std::uint64_t>(pomodoro::Phase::ShortBreak)},
        {pomodoro::Phase::Work, 3, true, "Break time", "25 minutes of Work done \u2014 15-minute long break", 0},
        {pomodoro::Phase::ShortBreak, 1, false, "Back to Work", "Break over",
         1 + static_cast<std::uint64_t>(pomodoro::Phase::Work)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        settings::Settings s;
        s.audio_muted = true;
        s.pomodoro_autostart = c.autostart;
        s.pomodoro.phase = c.phase;
        s.pomodoro.completed = c.completed;
        s.pomodoro.state = pomodoro::PomodoroState::Running;
        s.pomodoro.remaining_secs = 1;
        Harness h(s);
        // The phase has one second left and ends within these three frames. The remaining time
        // shows that its end is announced once, and the phase that follows is far too long to end
        // as well.
        for (int i = 0; i < 3; ++i) h.frame(1.0);
        ASSERT_EQ(h.platform().notices.size(), 1u);
        EXPECT_EQ(h.platform().notices[0].kind, host::Notice::Kind::PhaseEnded);
        EXPECT_EQ(h.platform().notices[0].summary, c.summary);
        EXPECT_EQ(h.platform().notices[0].body, c.body);
        EXPECT_EQ(h.platform().notices[0].subject, c.subject);
    }
}

TEST(Background, ASnoozedAlarmsCardSaysUntilWhenAndItsSnoozeCanBeCancelled) {
    settings::Settings s = with_alarm(true);
    s.alarms[0].days = kEveryDay;
    Harness h(s);
    ring_once_alarm(h);
    h.click("Snooze");
    for (int i = 0; i < 3; ++i) h.frame();
    ASSERT_TRUE(h.has("Cancel snooze"));
    // snooze_of() gives the snoozed ring of an alarm id, or null when there is none, so the button
    // on the card is checked against the watch itself.
    EXPECT_NE(alarms::snooze_of(h.app().run.alarm_watch, 1), nullptr);
    h.click("Cancel snooze");
    h.frame();
    EXPECT_FALSE(h.has("Cancel snooze"));
    EXPECT_EQ(alarms::snooze_of(h.app().run.alarm_watch, 1), nullptr);
    // Ten minutes later the daily alarm's next regular time is still tomorrow at 07:30, so a Stop
    // button could only come from the snooze.
    h.frame(600.0);
    EXPECT_FALSE(h.has("Stop")) << "a cancelled snooze does not ring";
}

TEST(Background, TheSettingsWindowHasTheAlarmVolumeAndTheBackgroundSwitches) {
    settings::Settings s;
    s.audio_muted = true;
    // The window is tall enough to lay out the settings without scrolling, so the switches can be
    // found and clicked where they are.
    Harness h(s, ImVec2(420.0f, 2400.0f));
    h.frame();
    h.click("Settings");
    for (int i = 0; i < 4; ++i) h.frame();
    ASSERT_TRUE(h.has("Alarm volume"));
    ASSERT_TRUE(h.has("Run in the background"));
    ASSERT_TRUE(h.has("Start at login"));

    h.click("Run in the background");
    h.frame();
    EXPECT_FALSE(h.app().run_in_background);
    EXPECT_FALSE(h.app().run.start_at_login_wanted.has_value());
    // This switch only records a wish in `start_at_login_wanted`. No shell runs here to act on it,
    // so `start_at_login`, the state that is shown, has to stay false.
    h.click("Start at login");
    EXPECT_EQ(h.app().run.start_at_login_wanted, std::optional<bool>(true)) << "the shell writes the entry";
    EXPECT_FALSE(h.app().run.start_at_login) << "shown on once the shell found it done";
}

TEST(Background, TheTrayTooltipTellsTheRunningCountdownOrElseTheNextAlarm) {
    settings::Settings s;
    s.audio_muted = true;
    // At 07:00 the daily 06:45 has passed, and the 07:05, the nearest in time, is switched off.
    // That leaves the one-time 07:15 as the next to ring.
    s.alarms = {alarm(1, 6, 45, kEveryDay), alarm(2, 7, 15, {}), alarm(3, 7, 5, kEveryDay, false)};
    Harness h(s);
    set_wall(h, "2025-01-06 07:00:00", 0.0);  // a Monday
    h.frame();
    const auto tooltip = [&] { return program::tray_tooltip(h.app(), h.platform().wall_time()); };
    EXPECT_EQ(tooltip(), "Next alarm 07:15") << "the once alarm today, not the daily one that has passed";
    h.app().alarms[1].enabled = false;
    EXPECT_EQ(tooltip(), "Next alarm 06:45") << "tomorrow";
    // The days run from Monday to Sunday, so the two set here are Saturday and Sunday.
    h.app().alarms[0].days = {false, false, false, false, false, true, true};
    EXPECT_EQ(tooltip(), "Next alarm 06:45") << "on Saturday";
    h.app().timers.push_back({1, "Tea", 300, 241, model::TimerState::Running, 0, ""});
    // Minutes are rounded up: 241 s is just over 4 minutes and reads as 5, and the pomodoro's 700
    // s below read as 12.
    EXPECT_EQ(tooltip(), "Tea, 5 min left\nNext alarm 06:45") << "everything pending, a line each";
    h.app().pomodoro.state = pomodoro::PomodoroState::Running;
    h.app().pomodoro.remaining_secs = 700;
    // Adds timers with 120, 180, 240 and 300 s left. The three shortest get a line each. Tea, with
    // 241 s, comes first in the list but loses its place to Egg 4 by one second, and is counted
    // with Egg 5 in "2 more".
    for (std::uint64_t id = 2; id <= 5; ++id) {
        h.app().timers.push_back({id, "Egg " + std::to_string(id), 900, static_cast<std::uint32_t>(60 * id), model::TimerState::Running, 0, ""});
    }
    EXPECT_EQ(tooltip(), "Egg 2, 2 min left\nEgg 3, 3 min left\nEgg 4, 4 min left\n2 more timers running\n"
                         "Work, 12 min left\nNext alarm 06:45")
        << "the countdowns that end first";
    h.app().pomodoro.state = pomodoro::PomodoroState::Idle;
    h.app().timers.clear();
    h.app().alarms.clear();
    EXPECT_EQ(tooltip(), "");
}

// The tray gets the program's icon at its three sizes, transparent around the round mark and
// opaque in its middle.
TEST(Background, TheTrayIconComesAtTwentyTwoThirtyTwoAndFortyEightPixels) {
    const std::vector<desktop::IconPixmap> icon = program::tray_icon();
    ASSERT_EQ(icon.size(), 3u);
    for (std::size_t i = 0; i < icon.size(); ++i) {
        const desktop::IconPixmap& p = icon[i];
        const int side = std::array{22, 32, 48}[i];
        SCOPED_TRACE(side);
        EXPECT_EQ(p.width, side);
        EXPECT_EQ(p.height, side);
        // Four bytes for each pixel, rows without padding, alpha first.
        ASSERT_EQ(p.argb.size(), static_cast<std::size_t>(side * side * 4));
        EXPECT_EQ(p.argb[0], 0) << "the corner is transparent (alpha first)";
        // The byte offset of the middle pixel's alpha: row times width plus column, times 4. For
        // side 22 that is (11 * 22 + 11) * 4 = 1012.
        const std::size_t middle = (static_cast<std::size_t>(side / 2) * side + side / 2) * 4;
        EXPECT_EQ(p.argb[middle], 255) << "the middle is opaque";
    }
    // Bytes that can't be decoded as an image give no pixmap instead of a broken one.
    EXPECT_FALSE(program::icon_pixmap(std::vector<unsigned char>{1, 2, 3}).has_value());
}

// The first close with something pending says what keeps the program going and how to quit it
// with no window.
TEST(Background, TheKeepsRunningNoticeNamesWhatIsPendingAndHowToQuit) {
    settings::Settings s;
    s.alarms = {alarm(1, 6, 45, kEveryDay), alarm(2, 7, 15, {}), alarm(3, 7, 5, kEveryDay, false)};
    s.timers = {{1, "Tea", 300, 241, model::TimerState::Paused, 0, ""}};
    Harness h(s);
    // The states are set after loading, which would have paused the timer. The third alarm is
    // disabled, which is why the text below counts 2 alarms and not 3.
    h.app().timers[0].state = model::TimerState::Running;
    h.app().pomodoro.state = pomodoro::PomodoroState::Running;
    // The second argument says whether there is a tray icon. Without one the text must not send
    // the user to a tray menu, so only the command is named.
    EXPECT_EQ(program::keeps_running_body(h.app(), true),
              "Vesperly keeps running with its window closed, for 1 timer, the pomodoro and 2 alarms. "
              "To quit, choose Quit in its tray menu or run \u201Cvesperly quit\u201D.");
    h.app().pomodoro.state = pomodoro::PomodoroState::Idle;
    h.app().timers[0].state = model::TimerState::Paused;
    // Removes the disabled alarm and the one-time one. A single daily alarm is left, which also
    // checks the singular and that kinds with nothing pending are left out.
    h.app().alarms.pop_back();
    h.app().alarms.pop_back();
    EXPECT_EQ(program::keeps_running_body(h.app(), false),
              "Vesperly keeps running with its window closed, for 1 alarm. "
              "To quit, run \u201Cvesperly quit\u201D.");
}

}  // namespace
