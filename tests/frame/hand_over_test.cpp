// A run that hands over to another in the same process (the program executed anew without its
// window) goes on exactly as a run that never did: the same seconds counted, the same rings, once.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "alarms/bell.h"
#include "app/clock_step.h"
#include "app/hand_over.h"
#include "clocks/wall_time.h"
#include "host/desktop.h"
#include "record/record.h"
#include "recording_outputs.h"
#include "settings/hand_over.h"

namespace {

class RecordingDesktop final : public host::Desktop {
public:
    std::vector<std::string> summaries;
    void notify(const host::Notice& notice) override { summaries.push_back(notice.summary); }
    void request_attention() override {}
};

// Input time 0 is a minute and a half before the alarm's minute; the wall clock runs with the input
// time, or as a test moves it.
constexpr std::int64_t kEpoch = 1736164800;  // 2025-01-06 12:00:00 UTC
const clocks::WallTime kStartWall = clocks::local_wall_time(kEpoch);
const std::uint32_t kAlarmHour = static_cast<std::uint32_t>(kStartWall.local_secs % 86400 / 3600);
const std::uint32_t kAlarmMinute = static_cast<std::uint32_t>(kStartWall.local_secs % 3600 / 60 + 1) % 60;

// One run of the program: its record, its desktop and the document it last wrote.
struct ProgramRun {
    std::vector<settings::Settings> writes;
    RecordingDesktop desktop;
    std::unique_ptr<record::VesperlyApp> app;
    double wall_shift = 0.0;  // the wall clock set back or forward by this much

    explicit ProgramRun(const settings::Settings& document)
        : app(std::make_unique<record::VesperlyApp>(
              document, [this](const settings::Settings& s) { writes.push_back(s); },
              std::make_unique<testing_support::RecordingOutputs>())) {}

    void step(double now) {
        const auto unix = kEpoch + static_cast<std::int64_t>(std::floor(now + wall_shift)) - 30;
        program::clock_step(*app, desktop, now, clocks::local_wall_time(unix));
        program::autosave(*app, now);
    }
    int alarm_rings() const {
        int rings = 0;
        for (const std::string& s : desktop.summaries) rings += s.rfind("Alarm ", 0) == 0 ? 1 : 0;
        return rings;
    }
};

settings::Settings document() {
    settings::Settings s;
    s.timers.push_back({1, "Tea", 900, 900, model::TimerState::Paused, 0, ""});
    s.timers.push_back({2, "Eggs", 200, 200, model::TimerState::Paused, 0, ""});
    s.alarms.push_back({7, kAlarmHour, kAlarmMinute, {true, true, true, true, true, true, true}, true, "Up", false, "", 10, 10});
    s.next_alarm_id = 8;
    s.next_timer_id = 3;
    s.pomodoro.state = pomodoro::PomodoroState::Running;
    s.pomodoro.remaining_secs = 1500;
    s.audio_muted = true;
    return s;
}

// What the two runs show of their clocks.
struct Seen {
    std::vector<model::Timer> timers;
    pomodoro::Pomodoro cycle;
    double stopwatch = 0.0;
    std::vector<model::Lap> laps;
    std::vector<alarms::Ring> rings;
    bool operator==(const Seen&) const = default;
};
Seen seen(const record::VesperlyApp& app) {
    return {app.timers, app.pomodoro, app.run.stopwatch.stopwatch_elapsed, app.run.stopwatch.laps,
            app.run.alarm_watch.rings};
}

// The earlier run hands over to a new record made from the document it last wrote, as the new run
// of the program makes it; the new run goes on from the hand-over.
std::unique_ptr<ProgramRun> handed_over(ProgramRun& earlier, double boot_origin, double boot_now) {
    settings::HandOver handed = program::hand_over_of(*earlier.app);
    handed.clock_origin = boot_origin;
    std::optional<settings::HandOver> read = settings::read_hand_over(settings::write_hand_over(handed));
    EXPECT_TRUE(read.has_value());
    EXPECT_TRUE(program::plausible(*read, boot_now, {}));
    auto later = std::make_unique<ProgramRun>(earlier.writes.empty() ? document() : earlier.writes.back());
    later->wall_shift = earlier.wall_shift;
    program::go_on_from(*later->app, *read);
    return later;
}

// A running timer, a running stopwatch with a lap, the pomodoro running and an alarm that rang and
// was snoozed: the run handed over at 100.4 s (the exec taking 1.5 s) shows, step after step, what
// a run that was never handed over shows; the snooze rings once when it ends, and a clock set back
// past the alarm's minute rings nothing twice.
TEST(HandOver, TheRunTakenOverGoesOnToTheSecondAndRingsNothingTwice) {
    ProgramRun earlier(document());
    ProgramRun always(document());
    for (ProgramRun* run : {&earlier, &always}) {
        run->app->timers[0].state = model::TimerState::Running;
        run->app->run.stopwatch.stopwatch_running = true;
    }
    const auto both = [&](double now, ProgramRun& a, ProgramRun& b) {
        a.step(now);
        b.step(now);
    };
    double now = 0.0;
    for (; now < 100.0; now += 0.25) both(now, earlier, always);
    ASSERT_EQ(earlier.alarm_rings(), 1) << "the alarm rang at its minute";
    for (ProgramRun* run : {&earlier, &always}) {
        alarms::snooze_ringing(run->app->run.alarm_watch, now, 0);
        stopwatch::take_lap(run->app->run.stopwatch);
    }
    both(100.4, earlier, always);
    ASSERT_EQ(seen(*earlier.app), seen(*always.app));

    std::unique_ptr<ProgramRun> later = handed_over(earlier, 5000.0, 5000.0 + 100.5);
    ASSERT_EQ(seen(*later->app), seen(*earlier.app)) << "nothing changed by the hand-over itself";
    EXPECT_EQ(later->app->timers[0].state, model::TimerState::Running) << "not paused as a start would";
    for (now = 101.9; now < 800.0; now += 0.5) {
        both(now, *later, always);
        ASSERT_EQ(seen(*later->app), seen(*always.app)) << "at " << now;
    }
    EXPECT_EQ(later->alarm_rings(), 1) << "the snooze ended once";
    EXPECT_EQ(later->app->timers[0].remaining_secs, 900u - 799u);
    ASSERT_FALSE(later->writes.empty());
    EXPECT_EQ(later->writes.back().timers[0].state, model::TimerState::Running) << "written as it runs";

    later->wall_shift = always.wall_shift = -700.0;  // back before the alarm's minute
    for (; now < 1000.0; now += 0.5) both(now, *later, always);
    EXPECT_EQ(later->alarm_rings(), 1) << "the same day's alarm never twice";
    EXPECT_EQ(seen(*later->app), seen(*always.app));
}

// The alarm's minute comes while the program is executed anew: the new run rings it, as the
// earlier one would have; a start from the document would only take the clock's reading.
TEST(HandOver, AnAlarmDueDuringTheHandOverRings) {
    ProgramRun earlier(document());
    for (double now = 0.0; now < 89.0; now += 0.5) earlier.step(now);
    ASSERT_EQ(earlier.alarm_rings(), 0);
    std::unique_ptr<ProgramRun> later = handed_over(earlier, 10.0, 10.0 + 95.0);
    later->step(95.0);
    EXPECT_EQ(later->alarm_rings(), 1);
    EXPECT_TRUE(alarms::any_ringing(later->app->run.alarm_watch));
}

// A hand-over that cannot be true is not gone on from at all.
TEST(HandOver, OnlyAPlausibleHandOverIsGoneOn) {
    ProgramRun earlier(document());
    for (double now = 0.0; now < 100.0; now += 0.5) earlier.step(now);
    settings::HandOver good = program::hand_over_of(*earlier.app);
    good.clock_origin = 1000.0;
    const double boot_now = 1101.0;
    good.quit_fd = 5;
    good.callers = {{6, "show\n", "", "", false}};
    const std::vector<int> handed{5, 6};
    ASSERT_TRUE(program::plausible(good, boot_now, handed));

    const auto changed = [&](auto change) {
        settings::HandOver h = good;
        change(h);
        return h;
    };
    const struct {
        const char* what;
        settings::HandOver handed;
    } cases[] = {
        {"a clock that started after boot's now", changed([](auto& h) { h.clock_origin = 2000.0; })},
        {"a clock before boot", changed([](auto& h) { h.clock_origin = -1.0; })},
        {"a frame in the future", changed([](auto& h) { h.last_frame_time = 102.0; })},
        {"a whole second not taken out", changed([](auto& h) { h.tick_accumulator = 1.0; })},
        {"a save in the future", changed([](auto& h) { h.last_save_time = 500.0; })},
        {"a negative stopwatch", changed([](auto& h) { h.stopwatch_elapsed = -0.5; })},
        {"a lap beyond any run", changed([](auto& h) { h.laps = {{1e300, 1.0}}; })},
        {"an alarm ringing twice", changed([](auto& h) {
             h.rings = {{7, 7, 30, "", false, 50.0, 0, "", 10, 10}, {7, 7, 30, "", true, 200.0, 0, "", 10, 10}};
         })},
        {"a ring since the future", changed([](auto& h) { h.rings = {{7, 7, 30, "", false, 200.0, 0, "", 10, 10}}; })},
        {"a snooze beyond its length", changed([](auto& h) { h.rings = {{7, 7, 30, "", true, 800.0, 0, "", 10, 10}}; })},
        {"a ring at no time of day", changed([](auto& h) { h.rings = {{7, 24, 0, "", false, 50.0, 0, "", 10, 10}}; })},
        {"a snooze to tell beyond its length", changed([](auto& h) {
             h.snoozes_to_tell = {{7, 7, 30, "", true, 500.0, 0, "", 10, 5}};
         })},
        {"a day rung twice", changed([](auto& h) { h.rung = {{7, 1}, {7, 2}}; })},
        {"a phase on no date", changed([](auto& h) {
             h.unwritten_phases = {{pomodoro::Activity::Work, pomodoro::Phase::Work, 1, 2, "2025-02-30", 1, 1, false}};
         })},
        {"a phase past the year 9999", changed([](auto& h) {
             h.unwritten_phases = {{pomodoro::Activity::Work, pomodoro::Phase::Work, 1, 253402300800, "2025-01-01", 1, 1, false}};
         })},
        {"an hour the wheels do not have", changed([](auto& h) { h.new_timer_hours = 24; })},
        {"a minute the wheels do not have", changed([](auto& h) { h.new_alarm_minute = 60; })},
        {"a descriptor not handed along", changed([](auto& h) { h.quit_fd = 9; })},
        {"a descriptor named twice", changed([](auto& h) { h.callers = {{5, "", "", "", false}}; })},
        {"a request longer than any", changed([](auto& h) { h.callers[0].heard = std::string(65, 'x'); })},
    };
    for (const auto& c : cases) EXPECT_FALSE(program::plausible(c.handed, boot_now, handed)) << c.what;
}

}  // namespace
