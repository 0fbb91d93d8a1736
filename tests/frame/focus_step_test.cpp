// The clock step and the desktop's help with focus: what is asked of the desktop at each step, and
// in which order around the program's own notifications.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/clock_step.h"
#include "clocks/wall_time.h"
#include "host/desktop.h"
#include "record/record.h"
#include "recording_outputs.h"

namespace {

// Every call, in order: "notify <summary>" and "focus <players> <quiet>".
class RecordingDesktop final : public host::Desktop {
public:
    // Emptied at the start of each step() by the fixture, so it holds one step's calls in order.
    std::vector<std::string> calls;
    // Never emptied, so a test can look over all the requests of its run or just the latest.
    std::vector<host::FocusWanted> asked;
    // What keep_focus returns from now on. A test changes it between steps to play a desktop that
    // has switched banners off or back on.
    host::FocusKept answer;
    void notify(const host::Notice& notice) override { calls.push_back("notify " + notice.summary); }
    void request_attention() override {}
    host::FocusKept keep_focus(const host::FocusWanted& wanted) override {
        calls.push_back(std::string("focus ") + (wanted.players_paused ? "1" : "0") + (wanted.quiet ? "1" : "0"));
        asked.push_back(wanted);
        return answer;
    }
};

class FocusStep : public testing::Test {
protected:
    // Builds the app from the given settings, with a write callback that appends each written
    // document to writes_ instead of saving it.
    void make(const settings::Settings& s) {
        app_ = std::make_unique<record::VesperlyApp>(
            s, [&](const settings::Settings& w) { writes_.push_back(w); },
            std::make_unique<testing_support::RecordingOutputs>());
    }
    // A step one second after the last; the calls it made.
    std::vector<std::string> step() {
        desktop_.calls.clear();
        now_ += 1.0;
        // The wall clock stands still while now_ advances, so the phase counts down by input time
        // alone.
        program::clock_step(*app_, desktop_, now_, clocks::local_wall_time(1736164800));
        // Runs after the clock step and at the same time, so a change made by the step can be
        // written before step() returns.
        program::autosave(*app_, now_);
        return desktop_.calls;
    }

    std::unique_ptr<record::VesperlyApp> app_;
    RecordingDesktop desktop_;
    std::vector<settings::Settings> writes_;
    double now_ = 0.0;
};

// A muted document with both focus switches set to `on` and a running phase that has 2 seconds
// left, which runs out during the third step.
settings::Settings with_switches(bool on) {
    settings::Settings s;
    s.audio_muted = true;
    s.pause_players = on;
    s.quiet_notifications = on;
    s.pomodoro.state = pomodoro::PomodoroState::Running;
    s.pomodoro.remaining_secs = 2;
    return s;
}

// Each step asks twice, before and after its alerts. In the third step the hold is already dropped
// in the first request, so the notification is not silenced by the program's own quiet.
TEST_F(FocusStep, AWorkPhaseThatRunsOutLetsGoBeforeItsNotification) {
    make(with_switches(true));
    EXPECT_EQ(step(), (std::vector<std::string>{"focus 00", "focus 11"})) << "the first step holds after its alerts";
    EXPECT_EQ(step(), (std::vector<std::string>{"focus 11", "focus 11"}));
    EXPECT_EQ(step(), (std::vector<std::string>{"focus 00", "notify Break time", "focus 00"}));
}

// The break ends in the third step. Autostart has the next work phase running by the second
// request, which therefore asks for 11, while the first still asks for 00 so that the notification
// gets through.
TEST_F(FocusStep, AWorkPhaseThatStartsByItselfHoldsAfterItsNotification) {
    settings::Settings s = with_switches(true);
    s.pomodoro.phase = pomodoro::Phase::ShortBreak;
    s.pomodoro_autostart = true;
    make(s);
    step();
    step();
    EXPECT_EQ(step(), (std::vector<std::string>{"focus 00", "notify Back to Work", "focus 11"}));
}

TEST_F(FocusStep, WithTheSwitchesOffNothingIsWanted) {
    make(with_switches(false));
    for (int i = 0; i < 3; ++i) step();
    for (const host::FocusWanted& w : desktop_.asked) {
        EXPECT_FALSE(w.players_paused || w.quiet || w.quiet_asked || w.banners_held);
    }
}

// Follows the flag round: the desktop's answer becomes restore_banners in the written document,
// and the next request carries it back as banners_held.
TEST_F(FocusStep, BannersHeldAreWrittenAtOnceAndHandedBackAtTheNextStep) {
    make(with_switches(true));
    step();
    desktop_.answer.banners_held = true;
    // This is input time 2, inside the 5 s spacing of ordinary saves, so only an immediate write
    // can satisfy the checks below.
    step();
    ASSERT_FALSE(writes_.empty()) << "written before GNOME's banners go off";
    EXPECT_TRUE(writes_.back().restore_banners);
    step();
    EXPECT_TRUE(desktop_.asked.back().banners_held);
    desktop_.answer.banners_held = false;
    // The earlier write is still in writes_, so only a larger count proves that the release was
    // written as well.
    const std::size_t before = writes_.size();
    step();
    ASSERT_GT(writes_.size(), before) << "and again once they are back";
    EXPECT_FALSE(writes_.back().restore_banners);
}

}  // namespace
