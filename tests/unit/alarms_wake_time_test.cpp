/*
 * Checks the instant at which the computer must wake for the next alarm, across time zones, summer
 * time changes, snoozes and days already rung for. Each test sets the process's zone first, then
 * turns a UTC moment into a local wall time and asks for the wake time, so the order matters: the
 * conversion reads the zone in force. Expected results are UTC text as well, which stays
 * unambiguous when a local hour is skipped or repeated. Alarms that ring or are snoozed reach the
 * calculation through the watch, whose times are on a separate clock passed next to the wall time.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "alarms/bell.h"
#include "alarms/rule.h"
#include "alarms/wake_time.h"
#include "clocks/wall_time.h"
#include "alarm_builder.h"
#include "model/alarm.h"
#include "time_zone.h"

namespace {

using model::Alarm;
using model::Days;
using testing_support::alarm;
using testing_support::kEveryDay;
using testing_support::kOnce;
using testing_support::kWeekdays;
using testing_support::ScopedZone;

// The flags run from Monday to Sunday. The weekly case, asked on Monday 2025-03-24, therefore
// expects Sunday 2025-03-30.
constexpr Days kSundays{false, false, false, false, false, false, true};

// Wraps the helper of the same name: -1 is its mark for text it could not read, so a mistyped
// moment fails the test and shows the text. The -1 is still returned, as the check does not stop
// the test.
std::int64_t utc(const char* text) {
    const std::int64_t t = testing_support::utc(text);
    EXPECT_NE(t, -1) << text;
    return t;
}

// A date as a local day, for the days an alarm rang for.
std::int64_t day(const std::string& date) {
    return clocks::local_day(testing_support::utc((date + " 00:00:00").c_str()));
}

// The alarms, the zone and the moment (UTC, since local times can be ambiguous), and when the
// computer must wake (UTC), if at all.
struct WakeCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    std::string name;
    const char* zone;
    std::vector<Alarm> alarms;
    const char* now;
    // Empty when nothing may wake the computer; the test then fails on any instant returned.
    std::optional<const char*> wake;
    // Maps an alarm's id to the local day it rang for. {7, day("2025-01-06")} keeps alarm 7 from
    // waking again on the 6th, so its next wake is on the 7th.
    alarms::RungDays rung{};
};

// GoogleTest finds this by its name and signature, and prints the case's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }

class WakeTime : public testing::TestWithParam<WakeCase> {};

// An alarm whose minute has begun counts as past: at 07:30:00 a 07:30 alarm gives the next day. In
// Berlin's repeated hour 02:30 comes at 00:30 and 01:30 UTC, and the first is wanted. At 01:10
// UTC, which is 02:10 for the second time, an alarm for 02:40 that has not rung still gives 01:40
// UTC.
TEST_P(WakeTime, IsTheInstantTheNextAlarmIsDue) {
    const WakeCase& c = GetParam();
    const ScopedZone zone(c.zone);
    alarms::AlarmWatch watch;
    watch.rung = c.rung;
    const clocks::WallTime wall = clocks::local_wall_time(utc(c.now));
    // The watch holds no rings here, so the 50.0, a time on the clock of Ring::at, has no snooze
    // to be compared with.
    const std::optional<std::int64_t> wake = alarms::next_wake_time(c.alarms, watch, 50.0, wall);
    if (c.wake) {
        ASSERT_TRUE(wake.has_value());
        EXPECT_EQ(*wake, utc(*c.wake)) << "woke " << *wake - utc(*c.wake) << " s off";
    } else {
        // The message is evaluated only when the check fails, which is when there is a value to
        // read.
        EXPECT_FALSE(wake.has_value()) << *wake;
    }
}

// 2025-01-06 is a Monday. Berlin (CET, +1 h) moves to summer time (CEST, +2 h) on Sunday 2025-03-30
// at 01:00 UTC, when 02:00 becomes 03:00, and back on Sunday 2025-10-26 at 01:00 UTC, when 03:00
// becomes 02:00 again.
INSTANTIATE_TEST_SUITE_P(
    Table, WakeTime,
    testing::Values(
        WakeCase{"later_today", "UTC", {alarm(1, 7, 30, kEveryDay)}, "2025-01-06 07:00:00", "2025-01-06 07:30:00"},
        WakeCase{"at_its_minute_the_next_day", "UTC", {alarm(1, 7, 30, kEveryDay)}, "2025-01-06 07:30:00",
                 "2025-01-07 07:30:00"},
        WakeCase{"weekdays_skip_the_weekend", "UTC", {alarm(1, 7, 30, kWeekdays)}, "2025-01-10 08:00:00",
                 "2025-01-13 07:30:00"},
        WakeCase{"once_is_its_next_occurrence", "UTC", {alarm(1, 6, 0, kOnce)}, "2025-01-06 07:00:00",
                 "2025-01-07 06:00:00"},
        WakeCase{"the_earliest_of_several_switched_on", "UTC",
                 {alarm(1, 9, 0, kEveryDay), alarm(2, 7, 15, kEveryDay, false), alarm(3, 8, 45, kWeekdays)},
                 "2025-01-06 07:00:00", "2025-01-06 08:45:00"},
        WakeCase{"none_switched_on", "UTC", {alarm(1, 7, 30, kEveryDay, false)}, "2025-01-06 07:00:00", std::nullopt},
        WakeCase{"no_alarms", "UTC", {}, "2025-01-06 07:00:00", std::nullopt},
        WakeCase{"a_stored_time_no_day_has", "UTC", {alarm(1, 24, 0, kEveryDay), alarm(2, 7, 60, kEveryDay)},
                 "2025-01-06 07:00:00", std::nullopt},
        // The clock went back after the alarm rang today: it does not ring twice, so no wake today.
        WakeCase{"not_again_on_a_day_it_rang_for", "UTC", {alarm(7, 7, 30, kEveryDay)}, "2025-01-06 07:00:00",
                 "2025-01-07 07:30:00", {{7, day("2025-01-06")}}},
        WakeCase{"in_the_zone_of_the_moment", "Asia/Kolkata", {alarm(1, 7, 30, kEveryDay)}, "2025-01-06 00:00:00",
                 "2025-01-06 02:00:00"},
        WakeCase{"west_of_greenwich_the_day_before", "America/New_York", {alarm(1, 7, 30, kEveryDay)},
                 "2025-01-06 00:00:00", "2025-01-06 12:30:00"},
        WakeCase{"in_winter", "Europe/Berlin", {alarm(1, 7, 0, kEveryDay)}, "2025-03-29 12:00:00",
                 "2025-03-30 05:00:00"},
        WakeCase{"a_weekly_alarm_across_the_change", "Europe/Berlin", {alarm(1, 7, 0, kSundays)},
                 "2025-03-24 12:00:00", "2025-03-30 05:00:00"},
        WakeCase{"a_minute_summer_time_skips_comes_at_the_change", "Europe/Berlin", {alarm(1, 2, 30, kEveryDay)},
                 "2025-03-29 23:00:00", "2025-03-30 01:00:00"},
        WakeCase{"just_after_the_skipped_hour", "Europe/Berlin", {alarm(1, 3, 30, kEveryDay)}, "2025-03-29 23:00:00",
                 "2025-03-30 01:30:00"},
        WakeCase{"a_repeated_minute_comes_the_first_time", "Europe/Berlin", {alarm(1, 2, 30, kEveryDay)},
                 "2025-10-25 22:00:00", "2025-10-26 00:30:00"},
        WakeCase{"in_the_repeated_hour_a_minute_not_yet_rung", "Europe/Berlin", {alarm(1, 2, 40, kOnce)},
                 "2025-10-26 01:10:00", "2025-10-26 01:40:00"},
        WakeCase{"in_the_repeated_hour_a_minute_rung_the_first_time", "Europe/Berlin", {alarm(1, 2, 30, kEveryDay)},
                 "2025-10-26 01:10:00", "2025-10-27 01:30:00", {{1, day("2025-10-26")}}},
        WakeCase{"after_the_hour_repeated", "Europe/Berlin", {alarm(1, 3, 30, kEveryDay)}, "2025-10-25 22:00:00",
                 "2025-10-26 02:30:00"}),
    [](const testing::TestParamInfo<WakeCase>& info) { return info.param.name; });

// The time 100.0 on the ring clock stands for 07:20:00. A snooze ending 299.2 s later ends at
// 07:24:59.2, and the wake is rounded up to 07:25:00.
TEST(WakeTime, ASnoozeThatEndsFirstWakesFirst) {
    const ScopedZone zone("UTC");
    const std::vector<Alarm> alarms{alarm(1, 7, 30, kEveryDay)};
    const clocks::WallTime wall = clocks::local_wall_time(utc("2025-01-06 07:20:00"));
    alarms::AlarmWatch watch;
    alarms::Ring snoozed;
    // No alarm in the list has this id: a snooze counts by itself, without its alarm.
    snoozed.alarm_id = 2;
    snoozed.snoozed = true;
    snoozed.at = 100.0 + 299.2;  // it rings again then
    watch.rings.push_back(snoozed);
    EXPECT_EQ(alarms::next_wake_time(alarms, watch, 100.0, wall), utc("2025-01-06 07:25:00"));
    // 1200 s after 07:20 is 07:40, so the 07:30 alarm now comes first.
    watch.rings.back().at = 100.0 + 1200.0;  // now after the alarm
    EXPECT_EQ(alarms::next_wake_time(alarms, watch, 100.0, wall), utc("2025-01-06 07:30:00"));
    // Only a snooze, no alarm on: the snooze's end still wakes.
    EXPECT_EQ(alarms::next_wake_time({}, watch, 100.0, wall), utc("2025-01-06 07:40:00"));
    // A ring that is not snoozed rings now: the computer is awake.
    watch.rings.back().snoozed = false;
    EXPECT_FALSE(alarms::next_wake_time({}, watch, 100.0, wall).has_value());
}

TEST(WakeTime, FollowsAChangeOfZone) {
    const ScopedZone zone("Europe/Berlin");
    const std::vector<Alarm> alarms{alarm(1, 7, 30, kEveryDay)};
    const std::int64_t now = utc("2025-01-06 00:00:00");
    // Const and shared by both calls, so no result of the first zone can be kept in it.
    const alarms::AlarmWatch watch;
    EXPECT_EQ(alarms::next_wake_time(alarms, watch, 0.0, clocks::local_wall_time(now)), utc("2025-01-06 06:30:00"));
    ScopedZone::use("Asia/Tokyo");  // 09:00 there: 07:30 is tomorrow's
    EXPECT_EQ(alarms::next_wake_time(alarms, watch, 0.0, clocks::local_wall_time(now)), utc("2025-01-06 22:30:00"));
}

// The first field of the result is a position in the list, not an id: position 1 holds alarm 2.
// Alarms 2 and 3 are both due at 08:00, and the earlier entry wins although one rings once and the
// other daily.
TEST(NextAlarm, IsTheFirstInTheListOfThoseDueAtTheSameMinute) {
    const ScopedZone zone("UTC");
    const std::vector<Alarm> alarms{alarm(1, 9, 0, kEveryDay), alarm(2, 8, 0, kOnce), alarm(3, 8, 0, kEveryDay)};
    const clocks::WallTime wall = clocks::local_wall_time(utc("2025-01-06 07:00:00"));
    EXPECT_EQ(alarms::next_alarm(alarms, wall), (alarms::NextAlarm{1, utc("2025-01-06 08:00:00")}));
}

}  // namespace
