// What the command line and launchers get from the running program: its status taken from the
// record, and their requests carried out on the record as the window's buttons would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/remote_control.h"
#include "clocks/wall_time.h"
#include "record/record.h"
#include "recording_outputs.h"

namespace {

using desktop::Command;
using model::TimerState;
using pomodoro::Phase;
using pomodoro::PomodoroState;

// Monday 2025-01-06 12:00 UTC.
constexpr std::int64_t kNoon = 1736164800;

// Saving does nothing and the outputs are the recording ones, so a test leaves no settings behind
// and makes no sound.
std::unique_ptr<record::VesperlyApp> record_of(const settings::Settings& s) {
    return std::make_unique<record::VesperlyApp>(s, [](const settings::Settings&) {},
                                                 std::make_unique<testing_support::RecordingOutputs>());
}

TEST(RemoteControl, TheStatusNamesTheCycleTheCountdownsUnderWayAndTheNextAlarm) {
    settings::Settings s;
    s.pomodoro.activity = pomodoro::Activity::Reading;
    s.pomodoro.remaining_secs = 0;  // idle: the next start loads the phase
    s.timers = {{1, "idle", 60, 60, TimerState::Idle, 0, ""},     {2, "later", 600, 500, TimerState::Running, 0, ""},
                {3, "paused", 60, 30, TimerState::Paused, 0, ""}, {4, "done", 60, 0, TimerState::Finished, 0, ""},
                {5, "soon", 600, 20, TimerState::Running, 0, ""}};
    // Noon lies past 07:30, so the first alarm is next due tomorrow. The second would come sooner,
    // at 13:15 today, and win if its being switched off were ignored.
    s.alarms = {{1, 7, 30, {}, true, "", false, "", 10, 10}, {2, 13, 15, {}, false, "", false, "", 10, 10}};
    auto app = record_of(s);
    // The loaded record pauses every timer: these run from now on.
    app->timers[1].state = TimerState::Running;
    app->timers[4].state = TimerState::Running;
    const clocks::WallTime wall{kNoon, kNoon};

    const launch::Status status = program::status_of(*app, wall);
    EXPECT_EQ(status.activity, pomodoro::Activity::Reading);
    EXPECT_EQ(status.state, PomodoroState::Idle);
    // With nothing remaining in an idle pomodoro, the status gives the full work length of the
    // activity's own configuration, here entry 1 for Reading, instead of 0.
    EXPECT_EQ(status.remaining_secs, app->pomodoro_configs[1].work_secs);
    // The idle and the finished timer are left out. Running ones come first, the soonest to end
    // leading, and paused ones follow: "paused" has 30 seconds left yet stands after "later" with
    // 500.
    ASSERT_EQ(status.timers.size(), 3u);
    EXPECT_EQ(status.timers[0], (launch::Status::Countdown{"soon", TimerState::Running, 20}));
    EXPECT_EQ(status.timers[1], (launch::Status::Countdown{"later", TimerState::Running, 500}));
    EXPECT_EQ(status.timers[2], (launch::Status::Countdown{"paused", TimerState::Paused, 30}));
    // 16200 seconds are four and a half hours, so this is noon tomorrow less 4:30, which is 07:30.
    EXPECT_EQ(status.next_alarm, kNoon + 86400 - 16200) << "tomorrow 07:30; the 13:15 one is off";

    // However many run, a status names kMaxTimers of them, the soonest.
    settings::Settings many;
    // The time left falls from 1000 to 701 as the list goes on, so the soonest timers are at its
    // end. A status that cut the list to kMaxTimers before sorting it would keep the wrong ones
    // and fail the checks on 701 below.
    for (std::uint32_t i = 0; i < 300; ++i) many.timers.push_back({i + 1, "t", 1000, 1000 - i, TimerState::Paused, 0, ""});
    auto crowded = record_of(many);
    for (model::Timer& t : crowded->timers) t.state = TimerState::Running;
    const launch::Status busy = program::status_of(*crowded, wall);
    ASSERT_EQ(busy.timers.size(), launch::kMaxTimers);
    EXPECT_EQ(busy.timers.front().remaining_secs, 701u);
    EXPECT_EQ(busy.timers.back().remaining_secs, 701u + launch::kMaxTimers - 1);

    // A flow has no time left, only its time worked, idle or running.
    settings::Settings flow;
    flow.focus_style = pomodoro::FocusStyle::Flowtime;
    flow.pomodoro.remaining_secs = 0;
    // The idle case expects a worked time that is present and 0, which differs from the absent
    // value a countdown gives.
    for (const auto& [state, worked] : {std::pair{PomodoroState::Idle, 0u}, std::pair{PomodoroState::Running, 2712u}}) {
        flow.pomodoro.state = state;
        flow.pomodoro.worked_secs = worked;
        const launch::Status flowing = program::status_of(*record_of(flow), wall);
        EXPECT_EQ(flowing.remaining_secs, 0u);
        EXPECT_EQ(flowing.worked_secs, worked);
    }
    EXPECT_EQ(status.worked_secs, std::nullopt) << "a countdown has no time worked";
}

TEST(RemoteControl, RequestsActAsTheButtonsDo) {
    // The phase expected afterwards comes before the phase at the start, which is last so that its
    // default of Work can be left out of most rows.
    struct Case {
        PomodoroState before;
        Command command;
        PomodoroState after;
        Phase phase;
        program::Asked asked;
        Phase phase_before = Phase::Work;
    };
    // Start and pause change nothing when the state already fits, while toggle goes either way.
    // Skipping work leaves the short break idle, not started. StartFocus ends up running in Work
    // from any row's state, a running long break included, and like Show it asks for the window;
    // Quit asks to end the program but leaves the running pomodoro as it is.
    const Case cases[] = {
        {PomodoroState::Idle, Command::PomodoroStart, PomodoroState::Running, Phase::Work, {}},
        {PomodoroState::Running, Command::PomodoroStart, PomodoroState::Running, Phase::Work, {}},
        {PomodoroState::Running, Command::PomodoroPause, PomodoroState::Paused, Phase::Work, {}},
        {PomodoroState::Idle, Command::PomodoroPause, PomodoroState::Idle, Phase::Work, {}},
        {PomodoroState::Paused, Command::PomodoroToggle, PomodoroState::Running, Phase::Work, {}},
        {PomodoroState::Running, Command::PomodoroToggle, PomodoroState::Paused, Phase::Work, {}},
        {PomodoroState::Running, Command::PomodoroSkip, PomodoroState::Idle, Phase::ShortBreak, {}},
        {PomodoroState::Paused, Command::PomodoroReset, PomodoroState::Idle, Phase::Work, {}},
        {PomodoroState::Paused, Command::StartFocus, PomodoroState::Running, Phase::Work, {true, false}},
        {PomodoroState::Running, Command::StartFocus, PomodoroState::Running, Phase::Work, {true, false}},
        {PomodoroState::Idle, Command::StartFocus, PomodoroState::Running, Phase::Work, {true, false}, Phase::ShortBreak},
        {PomodoroState::Running, Command::StartFocus, PomodoroState::Running, Phase::Work, {true, false}, Phase::LongBreak},
        {PomodoroState::Running, Command::Show, PomodoroState::Running, Phase::Work, {true, false}},
        {PomodoroState::Running, Command::Check, PomodoroState::Running, Phase::Work, {}},
        {PomodoroState::Running, Command::Quit, PomodoroState::Running, Phase::Work, {false, true}},
    };
    for (const Case& c : cases) {
        settings::Settings s;
        // Starting on a tab other than the pomodoro's makes a change of tab visible: StartFocus
        // has to move to it, and the other commands have to leave the stopwatch showing.
        s.active_tab = record::kStopwatchTab;
        s.pomodoro.state = c.before;
        s.pomodoro.phase = c.phase_before;
        // A phase partly done, so that starting or resuming has time left to count and does not
        // load a fresh phase as it would from 0.
        s.pomodoro.remaining_secs = 1000;
        auto app = record_of(s);
        const program::Asked asked = program::carry_out(*app, c.command, clocks::WallTime{kNoon, kNoon});
        // The request's text labels each failure, since the checks in this loop share their line
        // numbers across the cases.
        const std::string what = desktop::request_for(c.command);
        EXPECT_EQ(app->pomodoro.state, c.after) << what;
        EXPECT_EQ(app->pomodoro.phase, c.phase) << what;
        EXPECT_EQ(asked.show, c.asked.show) << what;
        EXPECT_EQ(asked.quit, c.asked.quit) << what;
        EXPECT_EQ(app->active_tab, c.command == Command::StartFocus ? record::kPomodoroTab : record::kStopwatchTab) << what;
    }
}

TEST(RemoteControl, NewTimerOpensTheTimersTabsEditorOverAnyDialog) {
    auto app = record_of({});
    // A dialog is open beforehand, so the check for kNoDialog shows that the request closes it and
    // does not just find none.
    app->open_dialog = record::kCreditsDialog;
    const program::Asked asked = program::carry_out(*app, Command::NewTimer, clocks::WallTime{kNoon, kNoon});
    EXPECT_TRUE(asked.show);
    EXPECT_EQ(app->active_tab, record::kTimersTab);
    EXPECT_EQ(app->open_dialog, record::kNoDialog);
    EXPECT_EQ(app->timers_tab.timer_editor, record::Editor::New);
    // The editor also asks for the keyboard focus, so a name can be typed without clicking first.
    EXPECT_TRUE(app->focus_editor);
}

}  // namespace
