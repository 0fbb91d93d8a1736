// The autosave finds changes without copying the record: every persisted member's change is
// written, nothing else is, and in every frame it writes exactly when comparing a fresh copy of the
// record with the last written document would.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"

using testing_support::Harness;

namespace {

// One alarm and one timer, so that each of their members can be changed.
settings::Settings stored() {
    settings::Settings s;
    // At 03:15, far from the harness's wall clock (12:00): it never rings in these tests.
    s.alarms.push_back(
        model::Alarm{.id = 1, .hour = 3, .minute = 15, .days = {}, .enabled = false, .label = "Early", .vibrate = false, .sound = "", .snooze_minutes = 10, .ring_minutes = 10});
    // The next ids stay above the one already stored, so the document loads as a consistent
    // record.
    s.next_alarm_id = 2;
    // The timer is paused because a running one would count down by itself, and the quiet seconds
    // before each change would no longer be quiet.
    s.timers.push_back(model::Timer{.id = 1,
                                    .label = "Tea",
                                    .total_secs = 300,
                                    .remaining_secs = 200,
                                    .state = model::TimerState::Paused,
                                    .created_at = 1736164800, .sound = ""});
    s.next_timer_id = 2;
    return s;
}

// One case: `what` names it in failure messages, and `apply` edits the live record directly,
// outside a frame. No view takes part, so a case that does not set `save_now` itself relies on the
// autosave noticing the difference.
struct Change {
    std::string what;
    std::function<void(record::VesperlyApp&)> apply;
};

// Runs a few quiet seconds, applies the change between two frames and runs seven more seconds.
std::vector<settings::Settings> writes_after(const Change& change) {
    // Each case gets a Harness of its own, so one change can't leak into the writes of the next.
    Harness h(stored());
    for (int i = 0; i < 60; ++i) h.frame();
    // The single 6 s step carries the clock past the 5 s spacing. The autosave has then been free
    // to write an unchanged record, and the check below shows that it did not.
    h.frame(6.0);
    EXPECT_TRUE(h.writes().empty()) << change.what << ": nothing changed yet";
    change.apply(h.app());
    // Seven seconds is longer than the 5 s spacing, so a change made without `save_now` still has
    // to come out within this loop. The rest of the time shows whether the same change is written
    // twice.
    for (int i = 0; i < 7 * 60; ++i) h.frame();
    return h.writes();
}

TEST(Autosave, EveryPersistedMemberIsWritten) {
    using pomodoro::Activity;
    // Each value has to differ from what stored() or the defaults hold, or the case would change
    // nothing: the timer goes from 200 to 199 seconds, the alarm from minute 15 to 16. The config
    // cases add to whatever is there, and they use element 7, so a check of the first element
    // alone would fail them.
    const std::vector<Change> changes = {
        {"active_tab", [](record::VesperlyApp& a) { a.active_tab = 2; }},
        {"alarms: one more", [](record::VesperlyApp& a) { a.alarms.push_back(a.alarms[0]); }},
        {"alarms: one fewer", [](record::VesperlyApp& a) { a.alarms.clear(); }},
        {"alarm id", [](record::VesperlyApp& a) { a.alarms[0].id = 9; }},
        {"alarm hour", [](record::VesperlyApp& a) { a.alarms[0].hour = 4; }},
        {"alarm minute", [](record::VesperlyApp& a) { a.alarms[0].minute = 16; }},
        {"alarm days", [](record::VesperlyApp& a) { a.alarms[0].days[6] = true; }},
        {"alarm enabled", [](record::VesperlyApp& a) { a.alarms[0].enabled = true; }},
        {"alarm label", [](record::VesperlyApp& a) { a.alarms[0].label = "Earlier"; }},
        {"alarm vibrate", [](record::VesperlyApp& a) { a.alarms[0].vibrate = true; }},
        {"next_alarm_id", [](record::VesperlyApp& a) { a.next_alarm_id = 5; }},
        {"timers: one more", [](record::VesperlyApp& a) { a.timers.push_back(a.timers[0]); }},
        {"timers: one fewer", [](record::VesperlyApp& a) { a.timers.clear(); }},
        {"timer id", [](record::VesperlyApp& a) { a.timers[0].id = 9; }},
        {"timer label", [](record::VesperlyApp& a) { a.timers[0].label = "Coffee"; }},
        {"timer total_secs", [](record::VesperlyApp& a) { a.timers[0].total_secs = 301; }},
        {"timer remaining_secs", [](record::VesperlyApp& a) { a.timers[0].remaining_secs = 199; }},
        {"timer state", [](record::VesperlyApp& a) { a.timers[0].state = model::TimerState::Finished; }},
        {"timer created_at", [](record::VesperlyApp& a) { a.timers[0].created_at += 1; }},
        {"next_timer_id", [](record::VesperlyApp& a) { a.next_timer_id = 5; }},
        {"pomodoro activity", [](record::VesperlyApp& a) { a.pomodoro.activity = Activity::Study; }},
        {"pomodoro phase", [](record::VesperlyApp& a) { a.pomodoro.phase = pomodoro::Phase::LongBreak; }},
        {"pomodoro state", [](record::VesperlyApp& a) { a.pomodoro.state = pomodoro::PomodoroState::Paused; }},
        {"pomodoro remaining_secs", [](record::VesperlyApp& a) { a.pomodoro.remaining_secs = 17; }},
        {"pomodoro completed", [](record::VesperlyApp& a) { a.pomodoro.completed = 3; }},
        {"pomodoro scene", [](record::VesperlyApp& a) { a.pomodoro.scene = pomodoro::SceneId::Fire; }},
        {"config work_secs", [](record::VesperlyApp& a) { a.pomodoro_configs[7].work_secs += 60; }},
        {"config short_break_secs", [](record::VesperlyApp& a) { a.pomodoro_configs[7].short_break_secs += 60; }},
        {"config long_break_secs", [](record::VesperlyApp& a) { a.pomodoro_configs[7].long_break_secs += 60; }},
        {"config rounds_before_long", [](record::VesperlyApp& a) { a.pomodoro_configs[7].rounds_before_long += 1; }},
        {"pomodoro_autostart", [](record::VesperlyApp& a) { a.pomodoro_autostart = true; }},
        {"pomodoro_chain: one more", [](record::VesperlyApp& a) { a.pomodoro_chain.push_back(Activity::Rest); }},
        {"pomodoro_chain: one fewer", [](record::VesperlyApp& a) { a.pomodoro_chain.pop_back(); }},
        {"pomodoro_chain: another", [](record::VesperlyApp& a) { a.pomodoro_chain[0] = Activity::Exercise; }},
        {"audio_volume", [](record::VesperlyApp& a) { a.audio_volume = 0.25f; }},
        {"audio_muted", [](record::VesperlyApp& a) { a.audio_muted = true; }},
    };
    for (const Change& change : changes) {
        const std::vector<settings::Settings> writes = writes_after(change);
        // Exactly one write: none means the change was missed, two mean it was still seen as new
        // after it was saved. The assertion ends the test on failure, so `writes[0]` is never read
        // from an empty vector.
        ASSERT_EQ(writes.size(), 1u) << change.what;
        EXPECT_NE(writes[0], stored()) << change.what;
    }
}

TEST(Autosave, NothingElseIsWritten) {
    // These members are the state of dialogs, searches, drafts and running clocks, which
    // current_settings() must leave out. The stopwatch even keeps counting through the seven
    // seconds. The last case shows that `save_now` only permits a write: with nothing changed
    // there is still none.
    const std::vector<Change> changes = {
        {"open_dialog", [](record::VesperlyApp& a) { a.open_dialog = record::kCreditsDialog; }},
        {"timer_search", [](record::VesperlyApp& a) { a.timers_tab.timer_search = "te"; }},
        {"timer_filter", [](record::VesperlyApp& a) { a.timers_tab.timer_filter = model::TimerFilter::Idle; }},
        {"new timer", [](record::VesperlyApp& a) {
             a.timers_tab.new_timer.label = "Eggs";
             a.timers_tab.new_timer.minutes = 7;
         }},
        {"new alarm", [](record::VesperlyApp& a) {
             a.alarms_tab.new_alarm.hour = 6;
             a.alarms_tab.new_alarm.days[2] = true;
         }},
        {"stopwatch", [](record::VesperlyApp& a) { a.run.stopwatch.stopwatch_running = true; }},
        {"scene_tap_time", [](record::VesperlyApp& a) { a.pomodoro_tab.scene_tap_time = 3.0f; }},
        {"save_now alone", [](record::VesperlyApp& a) { a.autosave.save_now = true; }},
    };
    for (const Change& change : changes) EXPECT_TRUE(writes_after(change).empty()) << change.what;
}

// In every frame, clicks included: the frame wrote if and only if the record differed from the
// last written document while a write was allowed (save_now, or 5 s since the last write), and
// what it wrote is the record as it stands.
class RuleWatch {
public:
    // Hooks check() in behind every frame of the harness, those run by clicks included. `writes_`
    // starts at 0, so the watch has to be made before the harness records a write, or the first
    // frame checked would count as one that wrote.
    explicit RuleWatch(Harness& h) : h_(h), saved_(h.app().autosave.last_saved) {
        h.after_frame = [this] { check(); };
    }
    // The hook captures `this`, so a copy would leave the harness calling the original object.
    RuleWatch(const RuleWatch&) = delete;
    RuleWatch& operator=(const RuleWatch&) = delete;
    int frames() const { return frames_; }

private:
    void check() {
        const record::VesperlyApp& a = h_.app();
        const double now = h_.platform().now;
        // Counts are compared rather than documents, so a write that repeats the previous document
        // is noticed too.
        const bool wrote = h_.writes().size() != writes_;
        writes_ = h_.writes().size();
        ++frames_;
        // On failure this returns from check() only, before the empty optional is dereferenced
        // below; the test itself runs on.
        ASSERT_TRUE(a.autosave.last_saved.has_value());
        const settings::Settings current = a.current_settings();
        if (wrote) {
            EXPECT_EQ(h_.writes().back(), current) << "at " << now;
            // By now a write has already replaced `last_saved`, so the comparison needs `saved_`,
            // the copy kept from the frame before. Against `last_saved` the document would only be
            // compared with itself.
            EXPECT_NE(h_.writes().back(), *saved_) << "at " << now << ": a write without a change";
            EXPECT_EQ(a.autosave.last_save_time, now);
            // A write uses up the request, otherwise the next change would skip the spacing.
            EXPECT_FALSE(a.autosave.save_now);
        } else {
            // Without a write `last_saved` is still the old document and can be compared directly.
            // For example, after a write at 10.0 s a change made at 12.0 s may wait, but the frame
            // at 15.0 s has to write it.
            const bool allowed = a.autosave.save_now || now - a.autosave.last_save_time >= 5.0;
            EXPECT_FALSE(allowed && current != *a.autosave.last_saved) << "at " << now << ": a change was not written";
        }
        // This comes last, because the checks above need the document from before this frame.
        saved_ = a.autosave.last_saved;
    }

    Harness& h_;
    std::optional<settings::Settings> saved_;
    std::size_t writes_ = 0;
    int frames_ = 0;
};

TEST(Autosave, WritesWhenAFreshCopyWouldInEveryFrame) {
    settings::Settings s = stored();
    // The test starts on the Timers tab, so the first "Start" belongs to the stored timer.
    s.active_tab = record::kTimersTab;
    s.audio_muted = true;
    Harness h(s);
    RuleWatch watch(h);
    // Steps the clock in frames of `dt` seconds. The later calls pass 0.1 and 0.05, so the rule is
    // also checked at coarser frame rates, where the 5 s limit falls at other points between
    // frames.
    auto run = [&h](double seconds, double dt = 1.0 / 60.0) {
        for (double t = 0.0; t < seconds; t += dt) h.frame(dt);
    };
    run(1.0);
    h.click("Start");  // a view's timer action: written in the same frame
    run(12.0);         // counting down: written every 5 s
    h.click("Pause");
    run(2.0);
    h.click("Reset");
    run(0.5);
    h.click("Alarms");  // a tab switch: waits for the spacing
    run(3.0, 0.1);
    h.click("Pomodoro");
    run(1.0);
    h.click("Start");  // the pomodoro runs: its countdown changes the record every second
    run(11.0, 0.05);
    h.click("Timers");
    run(1.0);
    h.click("X");  // deleting a timer
    run(6.0);
    // Shows that the hook really ran: the run() calls alone make about 1660 frames, 720 of them in
    // the 12 s countdown.
    EXPECT_GT(watch.frames(), 1500);
    // The rule would also hold if nothing ever changed, so the run has to have produced a fair
    // number of writes.
    EXPECT_GE(h.writes().size(), 8u);
}

}  // namespace
