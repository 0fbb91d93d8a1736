// Editing a timer or an alarm in place, and bringing a deleted one back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "alarms/edit.h"
#include "lists/label.h"
#include "lists/undo.h"
#include "model/alarm.h"
#include "model/timer.h"
#include "timers/edit.h"

namespace {

using model::TimerState;

model::Timer timer(TimerState state, std::uint32_t total, std::uint32_t remaining, std::string label = "Tea") {
    model::Timer t;
    t.id = 7;
    t.label = std::move(label);
    t.total_secs = total;
    t.remaining_secs = remaining;
    t.state = state;
    t.created_at = 1765699500;
    return t;
}

TEST(TimerMake, ANewTimerIsIdleAtItsTotalAndTakesTheNextId) {
    std::uint64_t next_id = 41;
    const std::optional<model::Timer> t = timers::make_timer(" Tea ", 90, 1765699500, next_id);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->id, 41u);
    EXPECT_EQ(next_id, 42u);
    EXPECT_EQ(t->label, "Tea");
    EXPECT_EQ(t->total_secs, 90u);
    EXPECT_EQ(t->remaining_secs, 90u);
    EXPECT_EQ(t->state, TimerState::Idle);
    EXPECT_EQ(t->created_at, 1765699500);
    EXPECT_EQ(timers::make_timer("\t", timers::kNewTimerSecs, 0, next_id)->label, "5 min");

    EXPECT_FALSE(timers::make_timer("Nothing", 0, 0, next_id).has_value());
    EXPECT_EQ(next_id, 43u) << "a timer not made takes no id";
}

TEST(AlarmMake, ANewAlarmIsOnAndTakesTheNextId) {
    std::uint64_t next_id = 7;
    const model::Days weekend{false, false, false, false, false, true, true};
    const model::Alarm a = alarms::make_alarm("  Gym\u3000", 6, 45, weekend, next_id);
    EXPECT_EQ(a.id, 7u);
    EXPECT_EQ(next_id, 8u);
    EXPECT_EQ(a.label, "Gym");
    EXPECT_EQ(a.hour, 6u);
    EXPECT_EQ(a.minute, 45u);
    EXPECT_EQ(a.days, weekend);
    EXPECT_TRUE(a.enabled);
    EXPECT_TRUE(a.vibrate);
}

TEST(TimerEdit, TheNewTotalAndTheStateFollowTheRestartBox) {
    struct Case {
        const char* name;
        TimerState state;
        std::uint32_t remaining;  // of a 600-second timer
        std::uint32_t new_total;
        bool restart;
        TimerState expected_state;
        std::uint32_t expected_remaining;
    };
    const Case cases[] = {
        {"idle stands at its new total", TimerState::Idle, 600, 300, false, TimerState::Idle, 300},
        {"running keeps counting", TimerState::Running, 420, 900, false, TimerState::Running, 420},
        {"running, never more than the new total", TimerState::Running, 420, 120, false, TimerState::Running, 120},
        {"paused keeps its time", TimerState::Paused, 200, 300, false, TimerState::Paused, 200},
        {"finished stays finished", TimerState::Finished, 0, 300, false, TimerState::Finished, 0},
        {"restart runs from the new total", TimerState::Running, 420, 900, true, TimerState::Running, 900},
        {"restart of a paused timer", TimerState::Paused, 10, 60, true, TimerState::Running, 60},
        {"restart of a finished timer", TimerState::Finished, 0, 600, true, TimerState::Running, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::Timer t = timer(c.state, 600, c.remaining);
        ASSERT_TRUE(timers::edit_timer(t, {"Tea", "Tea", c.new_total, c.restart}));
        EXPECT_EQ(t.total_secs, c.new_total);
        EXPECT_EQ(t.state, c.expected_state);
        EXPECT_EQ(t.remaining_secs, c.expected_remaining);
        EXPECT_EQ(t.id, 7u);
        EXPECT_EQ(t.created_at, 1765699500);
    }
}

TEST(TimerEdit, LabelsStayWholeUnlessTheirFieldChanged) {
    // A label longer than the field takes stays whole while its field is left as it opened.
    const std::string huge(3 * lists::kLabelCharacters, 'x');
    const std::string field = lists::label_for_field(huge);
    EXPECT_EQ(field.size(), lists::kLabelCharacters);
    model::Timer t = timer(TimerState::Idle, 600, 600, huge);
    ASSERT_TRUE(timers::edit_timer(t, {field, field, 60, false}));
    EXPECT_EQ(t.label, huge);

    // A changed field replaces it, trimmed; a blank one names the duration.
    ASSERT_TRUE(timers::edit_timer(t, {"  Oolong ", field, 60, false}));
    EXPECT_EQ(t.label, "Oolong");
    ASSERT_TRUE(timers::edit_timer(t, {" ", "Oolong", 90, false}));
    EXPECT_EQ(t.label, "1 min 30 s");
    // A label that named the duration names the new one while its field is untouched.
    ASSERT_TRUE(timers::edit_timer(t, {"1 min 30 s", "1 min 30 s", 300, false}));
    EXPECT_EQ(t.label, "5 min");

    // A total of 0 changes nothing at all.
    const model::Timer before = t;
    EXPECT_FALSE(timers::edit_timer(t, {"Other", "5 min", 0, true}));
    EXPECT_EQ(t, before);
}

TEST(LabelField, TakesAFewThousandCharactersAndNeverSplitsOne) {
    std::string text;
    for (std::size_t i = 0; i < lists::kLabelCharacters + 10; ++i) text += "\u00E9";  // two bytes each
    const std::string field = lists::label_for_field(text);
    EXPECT_EQ(field.size(), 2 * lists::kLabelCharacters);
    EXPECT_EQ(lists::label_for_field("Tea"), "Tea");
    EXPECT_FALSE(lists::edited_label("Tea", "Tea").has_value());
    EXPECT_EQ(lists::edited_label(" Tea \t", "Tee"), "Tea");
}

TEST(AlarmEdit, NewTimeOrDaysMayRingAgainTodayTheSwitchAndIdStay) {
    model::Alarm a;
    a.id = 3;
    a.hour = 7;
    a.minute = 0;
    a.enabled = false;
    a.label = "Run";
    alarms::RungDays rung{{3, 20000}, {4, 20000}};
    alarms::edit_alarm(a, {"Run", "Run", 7, 0, a.days}, rung);
    EXPECT_EQ(rung.count(3), 1u) << "nothing changed: it has rung today";
    alarms::edit_alarm(a, {"Gym", "Run", 7, 30, a.days}, rung);
    EXPECT_EQ(a.hour, 7u);
    EXPECT_EQ(a.minute, 30u);
    EXPECT_EQ(a.label, "Gym");
    EXPECT_FALSE(a.enabled) << "an edit does not switch it on or off";
    EXPECT_EQ(a.id, 3u);
    EXPECT_EQ(rung.count(3), 0u) << "its new time rings, also today";
    EXPECT_EQ(rung.count(4), 1u);
}

TEST(Undo, ADeletedItemComesBackWhereItStood) {
    std::vector<int> list{1, 2, 3, 4};
    const lists::Deleted<int> second = lists::delete_at(list, 1, 100.0);
    EXPECT_EQ(list, (std::vector<int>{1, 3, 4}));
    EXPECT_DOUBLE_EQ(second.until, 100.0 + lists::kUndoSecs);
    lists::undo_delete(list, second);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 4}));
    // Where the list has grown shorter meanwhile, at its end.
    const lists::Deleted<int> last = lists::delete_at(list, 3, 0.0);
    list.erase(list.begin());
    list.erase(list.begin());
    lists::undo_delete(list, last);
    EXPECT_EQ(list, (std::vector<int>{3, 4}));
}

}  // namespace
