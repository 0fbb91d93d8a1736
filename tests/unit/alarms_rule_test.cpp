/*
 * Tests when alarms fall due and what happens to them once they ring. The rule tests feed
 * due_alarms pairs of successive clock readings, with a RungDays carried from step to step so that
 * no day rings twice; next_alarm is asked separately for the coming minute. The Bell tests run
 * whole frames through watch_alarms, which finds due alarms, keeps their rings and snoozes in an
 * AlarmWatch and reports what started, was snoozed or was switched off. Two clocks run side by
 * side there: wall time decides when an alarm is due, and a plain count of seconds measures
 * ringing and snoozing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "alarms/bell.h"
#include "alarms/rule.h"
#include "clocks/wall_time.h"
#include "alarm_builder.h"
#include "model/alarm.h"
#include "time_zone.h"

namespace {

using clocks::WallTime;
using model::Alarm;
using model::Days;

// Runs a test in a zone with daylight-saving time.
struct InBerlin : testing_support::ScopedZone {
    // The local times in these tests are read through the process's zone, so an object of this
    // type has to be alive before local() or local_wall_time() is called.
    InBerlin() : ScopedZone("Europe/Berlin") {}
};

// The whole text must be used up, so a trailing " UTC" fails here; reading() cuts it off first. A
// failure is recorded but does not stop the test.
std::tm parse(const char* text) {
    std::tm t{};
    const char* end = strptime(text, "%Y-%m-%d %H:%M:%S", &t);
    EXPECT_TRUE(end != nullptr && *end == '\0') << text;
    return t;
}

// A Unix time from a UTC date and time ("2025-01-06 07:30:00").
std::int64_t utc(const char* text) {
    const std::int64_t t = testing_support::utc(text);
    EXPECT_NE(t, -1) << text;
    return t;
}

// A Unix time from a local date and time that exists once in the zone.
std::int64_t local(const char* text) {
    std::tm t = parse(text);
    // Lets mktime find out whether summer time holds. Left at the 0 that parse() starts from, a
    // July time would be taken as winter time and come out an hour late: 08:00 would give 07:00
    // UTC instead of 06:00.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

using testing_support::alarm;
using testing_support::kEveryDay;
using testing_support::kOnce;
using testing_support::kWeekdays;

// Days count from Monday, so only(0) is Mondays and only(6) Sundays; the argument must lie in 0 to
// 6.
Days only(std::size_t day) {
    Days d{};
    d[day] = true;
    return d;
}

// A sequence of wall-clock readings, one per frame, and the alarms that must ring on each step.
struct RuleCase {
    std::string name;
    std::vector<Alarm> alarms;
    std::vector<std::string> readings;  // Berlin local times, or UTC ones marked " UTC"
    std::vector<std::pair<std::size_t, std::size_t>> rings;  // (step from 1, alarm position)
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of RuleCase; without
// it a failing case would be shown as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// A reading of the table: a local time in the zone, or a UTC time where the local one is ambiguous.
std::int64_t reading(const std::string& text) {
    const std::string utc_mark = " UTC";
    // The mark is needed where summer time ends: 02:30 on 2025-10-26 comes twice, at 00:30 and at
    // 01:30 UTC, and mktime could return either.
    if (text.ends_with(utc_mark)) return utc(text.substr(0, text.size() - utc_mark.size()).c_str());
    return local(text.c_str());
}

// The table runs under the suite name Table/AlarmRule, so the plain TESTs further down can use the
// name AlarmRule beside it.
class AlarmRule : public testing::TestWithParam<RuleCase> {};

TEST_P(AlarmRule, RingsExactlyTheExpectedAlarms) {
    const InBerlin zone;
    const RuleCase& c = GetParam();
    alarms::RungDays rung;
    std::vector<std::pair<std::size_t, std::size_t>> rang;
    // The first reading only serves as the start of step 1, so n readings make n - 1 steps. In the
    // first case of the table the alarm rings at step 2, from 07:29:59 to 07:30:00.
    for (std::size_t step = 1; step < c.readings.size(); ++step) {
        const WallTime prev = clocks::local_wall_time(reading(c.readings[step - 1]));
        const WallTime now = clocks::local_wall_time(reading(c.readings[step]));
        // One rung serves the whole case, and due_alarms both reads and updates it. That is what
        // keeps an alarm silent when the clock is set back from 07:30:00 to 07:20:00 and reaches
        // 07:30 again on the same day.
        for (std::size_t position : alarms::due_alarms(c.alarms, prev, now, rung)) rang.emplace_back(step, position);
    }
    // Compares steps, positions and their order, so a ring too many fails just as a missing one
    // does.
    EXPECT_EQ(rang, c.rings);
}

// 2025-01-06 is a Monday. Daylight-saving time in Berlin starts on 2025-03-30 at 01:00 UTC (02:00
// becomes 03:00) and ends on 2025-10-26 at 01:00 UTC (03:00 becomes 02:00).
INSTANTIATE_TEST_SUITE_P(
    Table, AlarmRule,
    testing::Values(
        RuleCase{"on_its_minute_on_a_weekday",
                 {alarm(1, 7, 30, kWeekdays)},
                 {"2025-01-06 07:29:58", "2025-01-06 07:29:59", "2025-01-06 07:30:00",
                  "2025-01-06 07:30:01"},
                 {{2, 0}}},
        RuleCase{"not_on_a_day_it_is_not_set_for",
                 {alarm(1, 7, 30, kWeekdays)},
                 {"2025-01-11 07:29:59", "2025-01-11 07:30:00"},
                 {}},
        RuleCase{"once_rings_on_any_day",
                 {alarm(1, 7, 30, kOnce)},
                 {"2025-01-11 07:29:59", "2025-01-11 07:30:00"},
                 {{1, 0}}},
        RuleCase{"disabled_and_out_of_range_alarms_never_ring",
                 {alarm(1, 7, 30, kEveryDay, false), alarm(2, 24, 0, kEveryDay), alarm(3, 7, 60, kEveryDay)},
                 {"2025-01-06 07:29:59", "2025-01-06 07:30:00", "2025-01-07 00:00:00",
                  "2025-01-07 07:31:00"},
                 {}},
        RuleCase{"several_in_the_same_minute",
                 {alarm(1, 7, 30, kEveryDay), alarm(2, 7, 30, kOnce), alarm(3, 7, 30, kEveryDay, false),
                  alarm(4, 7, 30, only(0))},
                 {"2025-01-06 07:29:59", "2025-01-06 07:30:00"},
                 {{1, 0}, {1, 1}, {1, 3}}},
        RuleCase{"midnight_belongs_to_the_new_day",
                 {alarm(1, 0, 0, only(0)), alarm(2, 0, 0, only(6))},
                 {"2025-01-05 23:59:59", "2025-01-06 00:00:00"},
                 {{1, 0}}},
        RuleCase{"a_jump_over_midnight_rings_for_the_day_it_passed",
                 {alarm(1, 23, 59, only(6)), alarm(2, 23, 59, only(0))},
                 {"2025-01-05 23:50:00", "2025-01-06 00:05:00"},
                 {{1, 0}}},
        RuleCase{"a_forward_jump_rings_up_to_15_minutes_late",
                 {alarm(1, 7, 30, kEveryDay)},
                 {"2025-01-06 07:00:00", "2025-01-06 07:45:00"},
                 {{1, 0}}},
        RuleCase{"a_forward_jump_further_past_the_minute_does_not_ring",
                 {alarm(1, 7, 30, kEveryDay)},
                 {"2025-01-06 07:00:00", "2025-01-06 07:45:01", "2025-01-06 07:50:00"},
                 {}},
        RuleCase{"a_long_jump_rings_only_what_is_recent",
                 {alarm(1, 7, 10, kEveryDay), alarm(2, 7, 40, kEveryDay), alarm(3, 7, 30, kOnce)},
                 {"2025-01-03 07:00:00", "2025-01-06 07:50:00"},
                 {{1, 1}}},
        RuleCase{"a_backward_jump_never_rings_twice_for_the_day",
                 {alarm(1, 7, 30, kEveryDay)},
                 {"2025-01-06 07:29:59", "2025-01-06 07:30:00", "2025-01-06 07:20:00",
                  "2025-01-06 07:29:59", "2025-01-06 07:30:00", "2025-01-06 07:40:00"},
                 {{1, 0}}},
        RuleCase{"a_jump_back_over_days_waits_for_a_day_not_yet_rung",
                 {alarm(1, 23, 55, kEveryDay)},
                 {"2025-01-06 23:54:59", "2025-01-06 23:55:00", "2025-01-07 23:54:59",
                  "2025-01-07 23:55:00", "2025-01-06 23:50:00", "2025-01-06 23:56:00",
                  "2025-01-08 23:54:59", "2025-01-08 23:55:00"},
                 {{1, 0}, {3, 0}, {7, 0}}},
        RuleCase{"a_minute_skipped_when_summer_time_starts_rings_at_the_change",
                 {alarm(1, 2, 30, kEveryDay), alarm(2, 3, 0, kEveryDay), alarm(3, 1, 59, kEveryDay),
                  alarm(4, 3, 1, kEveryDay)},
                 {"2025-03-30 00:59:59 UTC", "2025-03-30 01:00:00 UTC"},
                 {{1, 0}, {1, 1}}},
        RuleCase{"summer_time_goes_on_normally_after_the_change",
                 {alarm(1, 3, 10, kEveryDay)},
                 {"2025-03-30 00:59:59 UTC", "2025-03-30 01:00:00 UTC", "2025-03-30 01:09:59 UTC",
                  "2025-03-30 01:10:00 UTC"},
                 {{3, 0}}},
        RuleCase{"the_hour_repeated_when_summer_time_ends_rings_once",
                 {alarm(1, 2, 30, kEveryDay), alarm(2, 2, 45, kOnce)},
                 {"2025-10-26 00:29:59 UTC", "2025-10-26 00:30:00 UTC", "2025-10-26 00:44:59 UTC",
                  "2025-10-26 00:45:00 UTC", "2025-10-26 00:59:59 UTC", "2025-10-26 01:00:00 UTC",
                  "2025-10-26 01:29:59 UTC", "2025-10-26 01:30:00 UTC", "2025-10-26 01:45:00 UTC"},
                 {{1, 0}, {3, 1}}},
        RuleCase{"a_resume_across_the_change_counts_real_minutes",
                 {alarm(1, 3, 5, kEveryDay), alarm(2, 3, 0, kEveryDay)},
                 {"2025-03-30 00:50:00 UTC", "2025-03-30 01:16:00 UTC"},  // 01:50 CET to 03:16 CEST
                 {{1, 0}}}),
    [](const testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

TEST(AlarmRule, AChangeOfTimeZoneIsAJumpOfTheLocalClock) {
    alarms::RungDays rung;
    const std::vector<Alarm> alarms = {alarm(1, 8, 30, kEveryDay), alarm(2, 8, 0, kEveryDay)};
    const std::int64_t at = utc("2025-01-06 07:59:59");
    // A move one hour east, one second later: 07:59:59 to 09:00:00. Both minutes the local clock
    // skipped were reached at the change, in real time, and ring.
    const WallTime london{at, at};
    const WallTime berlin{at + 1, at + 1 + 3600};
    // 08:00 lies a full hour behind the new local time, yet it still rings: lateness is counted in
    // real time, and only one second has really passed.
    EXPECT_EQ(alarms::due_alarms(alarms, london, berlin, rung), (std::vector<std::size_t>{0, 1}));
    // Back west: the local clock goes back an hour and passes 08:30 again: no second ring.
    const WallTime back{at + 2, at + 2};
    EXPECT_TRUE(alarms::due_alarms(alarms, berlin, back, rung).empty());
    // 1900 seconds after 07:59:59 is 08:31:39, so this step passes 08:30 a second time on the same
    // day, and rung holds it back.
    EXPECT_TRUE(alarms::due_alarms(alarms, back, WallTime{at + 1900, at + 1900}, rung).empty());
}

TEST(AlarmRule, DeletedAlarmsAreForgotten) {
    const InBerlin zone;
    alarms::RungDays rung;
    std::vector<Alarm> alarms = {alarm(1, 7, 30, kEveryDay), alarm(2, 7, 30, kEveryDay)};
    const WallTime before = clocks::local_wall_time(local("2025-01-06 07:29:59"));
    const WallTime on = clocks::local_wall_time(local("2025-01-06 07:30:00"));
    EXPECT_EQ(alarms::due_alarms(alarms, before, on, rung).size(), 2u);
    alarms.erase(alarms.begin());
    // No time passes between equal readings, so nothing can ring; the call is made only for its
    // tidying of rung against the shortened list.
    alarms::due_alarms(alarms, on, on, rung);
    EXPECT_EQ(rung.size(), 1u);
    // Entries go by alarm id, not by position: alarm 2 has moved from position 1 to 0 and must
    // still find its own entry.
    EXPECT_EQ(rung.begin()->first, 2u);
}

TEST(AlarmRule, TheNextAlarmIsTheFirstMinuteAfterThisOne) {
    // Monday 2025-01-06 07:30:20 on the local clock (the offset plays no part: local times only).
    const std::int64_t now = utc("2025-01-06 07:30:20");
    // The Unix time is set an hour behind the local one on purpose. A search that started from it
    // would see 06:30:20 and offer 07:30 today, where the third case expects tomorrow.
    const WallTime wall{now - 3600, now};
    struct Case {
        const char* what;
        std::vector<Alarm> alarms;
        std::optional<std::pair<std::size_t, const char*>> next;  // position, local minute
    };
    const Case cases[] = {
        {"none", {}, std::nullopt},
        {"off or not a time of day",
         {alarm(1, 8, 0, kEveryDay, false), alarm(2, 24, 0, kEveryDay), alarm(3, 8, 60, kOnce)},
         std::nullopt},
        {"the minute that runs now is past: tomorrow", {alarm(1, 7, 30, kOnce)}, {{0, "2025-01-07 07:30:00"}}},
        {"later today", {alarm(1, 7, 30, kOnce), alarm(2, 7, 31, kOnce)}, {{1, "2025-01-06 07:31:00"}}},
        {"weekdays, passed today: the next weekday", {alarm(1, 7, 0, kWeekdays)}, {{0, "2025-01-07 07:00:00"}}},
        {"only Mondays, passed today: a week on", {alarm(1, 6, 0, only(0))}, {{0, "2025-01-13 06:00:00"}}},
        {"the sooner of two; the first of a tie",
         {alarm(1, 9, 0, only(6)), alarm(2, 9, 0, kOnce), alarm(3, 9, 0, kEveryDay)},
         {{1, "2025-01-06 09:00:00"}}},
    };
    for (const Case& c : cases) {
        const std::optional<alarms::NextAlarm> next = alarms::next_alarm(c.alarms, wall);
        ASSERT_EQ(next.has_value(), c.next.has_value()) << c.what;
        // Both sides are empty here, as the assertion above has already made sure that they agree.
        if (!next) continue;
        EXPECT_EQ(next->index, c.next->first) << c.what;
        // local_secs counts local time as if it were UTC, so the expected local minute goes
        // through utc() and not local().
        EXPECT_EQ(next->local_secs, utc(c.next->second)) << c.what;
    }
}

TEST(WallTime, LocalDaysAndWeekdays) {
    const InBerlin zone;
    const WallTime winter = clocks::local_wall_time(utc("2025-01-06 06:30:00"));
    EXPECT_EQ(winter.local_secs - winter.unix_secs, 3600);
    const WallTime summer = clocks::local_wall_time(utc("2025-07-06 06:30:00"));
    EXPECT_EQ(summer.local_secs - summer.unix_secs, 7200);
    EXPECT_EQ(clocks::weekday(clocks::local_day(winter.local_secs)), 0u);  // Monday
    EXPECT_EQ(clocks::weekday(clocks::local_day(summer.local_secs)), 6u);  // Sunday
    EXPECT_EQ(clocks::local_day(0), 0);
    // Days are rounded down, not towards zero: one second before the epoch already belongs to day
    // -1, where plain integer division would give day 0.
    EXPECT_EQ(clocks::local_day(-1), -1);
    // Day 0 of the epoch was a Thursday, which is 3 counted from Monday, so the day before it is
    // 2.
    EXPECT_EQ(clocks::weekday(-1), 2u);  // 1969-12-31, a Wednesday
}

// ---- ringing, snoozing and stopping ----------------------------------------------------------

class Bell : public testing::Test {
protected:
    // Members are initialised in the order they are declared, so the zone must stay above wall_,
    // whose starting value is a local time read in that zone.
    const InBerlin zone_;
    std::vector<Alarm> alarms_ = {alarm(1, 7, 30, kWeekdays), alarm(2, 7, 30, kOnce)};
    alarms::AlarmWatch watch_;
    std::int64_t wall_ = local("2025-01-06 07:29:58");
    // Starts at an arbitrary 100 and moves only in frame(), so a test can shift wall_ alone, as
    // when somebody sets the clock.
    double now_ = 100.0;

    // One frame, `secs` later on both clocks.
    alarms::AlarmEvents frame(double secs = 1.0) {
        // The cast drops fractions, so frames take whole seconds; 0.5 would move now_ but not
        // wall_. Both clocks advance before the watch looks at them, so frame(0.0) looks at the
        // present moment.
        wall_ += static_cast<std::int64_t>(secs);
        now_ += secs;
        return alarms::watch_alarms(watch_, alarms_, clocks::local_wall_time(wall_), now_);
    }
    // Three frames, at 07:29:58, 07:29:59 and 07:30:00, leave both alarms ringing and now_ 2
    // seconds further on. The first one only gives the watch its starting reading. A failed ASSERT
    // leaves this helper but not the test that called it.
    void ring_both() {
        frame(0.0);
        frame();
        const alarms::AlarmEvents events = frame();
        ASSERT_EQ(events.started.size(), 2u);
    }
};

TEST_F(Bell, TheFirstFrameOnlyTakesTheReading) {
    wall_ = local("2025-01-06 07:30:00");
    EXPECT_TRUE(frame(0.0).started.empty());  // due while the program was closed: never rings
    // One second later the start of the 07:30 minute already lies before the previous reading, so
    // it is not caught up on either.
    EXPECT_TRUE(frame().started.empty());
    EXPECT_TRUE(alarms::ringing(watch_).empty());
}

TEST_F(Bell, AOneTimeAlarmTurnsItselfOffAsItRings) {
    frame(0.0);
    EXPECT_TRUE(frame().started.empty());
    const alarms::AlarmEvents events = frame();
    ASSERT_EQ(events.started.size(), 2u);
    EXPECT_TRUE(events.switched_off);
    // The alarm with weekdays stays on; only the one with no day set is spent by ringing.
    EXPECT_TRUE(alarms_[0].enabled);
    EXPECT_FALSE(alarms_[1].enabled);
    EXPECT_EQ(events.started[0], (alarms::Ring{1, 7, 30, "", false, now_, 0, "", 10, 10}));
    EXPECT_EQ(alarms::ringing(watch_).size(), 2u);
    // The switch-off is reported in the frame where it happens and not again while the alarm goes
    // on ringing.
    EXPECT_FALSE(frame().switched_off);
}

TEST_F(Bell, StopSilencesEveryRingingAlarm) {
    ring_both();
    alarms::stop_ringing(watch_);
    EXPECT_TRUE(alarms::ringing(watch_).empty());
    // Half an hour in steps of a minute, well past the ten minutes after which a snooze would have
    // rung again.
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(frame(60.0).started.empty());
}

TEST_F(Bell, SnoozeRingsAgainTenMinutesLater) {
    ring_both();
    alarms::snooze_ringing(watch_, now_);
    EXPECT_TRUE(alarms::ringing(watch_).empty());
    // One second short of the ten minutes nothing starts; the next frame makes it exactly 600
    // seconds.
    EXPECT_TRUE(frame(599.0).started.empty());
    const alarms::AlarmEvents again = frame(1.0);
    ASSERT_EQ(again.started.size(), 2u) << "the one-time alarm's snooze outlives its switch-off";
    EXPECT_EQ(again.started[1].alarm_id, 2u);
    EXPECT_EQ(alarms::ringing(watch_).size(), 2u);
}

TEST_F(Bell, RingingStopsByItselfAfterTenMinutes) {
    ring_both();
    frame(599.0);
    EXPECT_EQ(alarms::ringing(watch_).size(), 2u);
    frame(1.0);
    EXPECT_TRUE(alarms::ringing(watch_).empty());
    // A ring that has run out is removed from the record altogether, not just left out of
    // ringing().
    EXPECT_TRUE(watch_.rings.empty());
}

// Each alarm rings and snoozes for its own lengths: 5 minutes of snooze and 1 of ringing here,
// and the default 10 for the other alarm beside it; what is said of the snooze follows it.
TEST_F(Bell, EachAlarmRingsAndSnoozesForItsOwnLengths) {
    alarms_[0].snooze_minutes = 5;
    alarms_[0].ring_minutes = 1;
    alarms_[0].sound = "harp";
    ring_both();
    EXPECT_EQ(watch_.rings[0].sound, "harp");
    // The earlier of the two ends counts: alarm 1 stops after 60 seconds, alarm 2 only after 600.
    EXPECT_EQ(alarms::next_ring_change(watch_), now_ + 60.0);
    frame(59.0);
    EXPECT_EQ(alarms::ringing(watch_).size(), 2u);
    frame(1.0);
    ASSERT_EQ(alarms::ringing(watch_).size(), 1u) << "the 1-minute ring stopped by itself";
    EXPECT_EQ(alarms::ringing(watch_)[0]->alarm_id, 2u);

    // Starts the morning over. The list is built anew because the one-time alarm has switched
    // itself off, and the watch is emptied so that 07:30 of this day can ring again. now_ simply
    // runs on, since only differences of it matter.
    alarms_ = {alarm(1, 7, 30, kWeekdays), alarm(2, 7, 30, kOnce)};
    alarms_[0].snooze_minutes = 5;
    watch_ = {};
    wall_ = local("2025-01-06 07:29:58");
    ring_both();
    const std::int64_t local_now = local("2025-01-06 07:30:00");
    // With the local time passed as well, each snooze also records when it ends: 07:30 plus 5
    // minutes for alarm 1 and plus the default 10 for alarm 2.
    alarms::snooze_ringing(watch_, now_, local_now);
    EXPECT_EQ(alarms::snooze_of(watch_, 1)->snoozed_until, local("2025-01-06 07:35:00"));
    EXPECT_EQ(alarms::snooze_of(watch_, 2)->snoozed_until, local("2025-01-06 07:40:00"));
    // The next frame tells the snoozes, once, with when each rings again.
    const alarms::AlarmEvents told = frame(0.0);
    ASSERT_EQ(told.snoozed.size(), 2u);
    EXPECT_EQ(told.snoozed[0].snoozed_until, local("2025-01-06 07:35:00"));
    EXPECT_TRUE(frame(0.0).snoozed.empty());
    const alarms::AlarmEvents five = frame(300.0);
    ASSERT_EQ(five.started.size(), 1u);
    EXPECT_EQ(five.started[0].alarm_id, 1u);
    // After 600 seconds in all it is alarm 2's turn. Alarm 1 has then been ringing again for 5 of
    // its 10 minutes, so it does not count as started a second time.
    EXPECT_EQ(frame(300.0).started.size(), 1u);
}

// Lengths outside 1..60 minutes that reached the record some other way count as the nearest.
TEST_F(Bell, LengthsOutOfRangeCountAsTheNearest) {
    alarms_[0].ring_minutes = 0;
    alarms_[1].ring_minutes = 1000;
    ring_both();
    // A length of 0 counts as 1 minute, so alarm 1 stops at 60 seconds, while alarm 2 has its 1000
    // cut to 60 minutes.
    frame(60.0);
    ASSERT_EQ(alarms::ringing(watch_).size(), 1u);
    EXPECT_EQ(alarms::ringing(watch_)[0]->alarm_id, 2u);
    // 60 and 3540 seconds make the full hour at which alarm 2 stops.
    frame(3540.0);
    EXPECT_TRUE(alarms::ringing(watch_).empty());
}

TEST_F(Bell, ASnoozeThatEndedLongAgoWhileAsleepIsDropped) {
    ring_both();
    alarms::snooze_ringing(watch_, now_);
    // The snooze ran out 901 seconds ago, a little over the 15 minutes by which the rule table
    // lets a missed minute ring late.
    EXPECT_TRUE(frame(600.0 + 901.0).started.empty());
    EXPECT_TRUE(watch_.rings.empty());
}

TEST_F(Bell, DeletingOrSwitchingOffAnAlarmEndsItsRingAndSnooze) {
    ring_both();
    // This is the one-time alarm, which was already off while it rang. Being off did not end its
    // ring; being gone from the list does.
    alarms_.erase(alarms_.begin() + 1);  // deleted while ringing
    frame();
    ASSERT_EQ(alarms::ringing(watch_).size(), 1u);
    EXPECT_EQ(alarms::ringing(watch_)[0]->alarm_id, 1u);

    alarms::snooze_ringing(watch_, now_);
    // For an alarm with days set, being off does end the snooze, unlike the one-time alarm, which
    // is off from the moment it rings.
    alarms_[0].enabled = false;  // a repeating alarm switched off while snoozed
    EXPECT_TRUE(frame(600.0).started.empty());
    EXPECT_TRUE(watch_.rings.empty());
}

TEST_F(Bell, ANewRingOfTheSameAlarmReplacesItsSnooze) {
    alarms_ = {alarm(1, 7, 30, kEveryDay)};
    frame(0.0);
    frame();
    ASSERT_EQ(frame().started.size(), 1u);
    alarms::snooze_ringing(watch_, now_);
    // The clock is set a day ahead while the snooze runs: the next day's ring takes its place.
    wall_ += 86400 - 1;
    const alarms::AlarmEvents events = frame(1.0);
    ASSERT_EQ(events.started.size(), 1u);
    // There is one entry for an alarm, not a ring beside an old snooze; otherwise the same alarm
    // would start once more when the snooze ran out.
    ASSERT_EQ(watch_.rings.size(), 1u);
    EXPECT_FALSE(watch_.rings[0].snoozed);
    EXPECT_EQ(watch_.rings[0].at, now_);
}

}  // namespace
