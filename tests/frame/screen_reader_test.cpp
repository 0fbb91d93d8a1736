// What a screen reader reads of whole frames, and what it does to them: the layout layer's tree
// with the roles and names the views give, requests done in the next frame, the clocks told once
// a minute, and nothing of it while no reader reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "a11y/tree_diff.h"
#include "harness.h"
#include "model/alarm.h"
#include "model/timer.h"

namespace {

using a11y::Field;
using a11y::Node;
using a11y::Request;
using a11y::Role;
using a11y::State;
using testing_support::Harness;

// Settings with two idle five-minute timers, opened on the given tab: 0 is Pomodoro and 1 is
// Timers. Taking ids from next_timer_id leaves the counter past both, so a timer added later gets
// an id of its own.
settings::Settings with_timers(std::uint64_t tab) {
    settings::Settings s;
    s.active_tab = tab;
    for (const char* label : {"Tea", "Pasta"}) {
        model::Timer t;
        t.id = s.next_timer_id++;
        t.label = label;
        t.total_secs = t.remaining_secs = 300;
        s.timers.push_back(t);
    }
    return s;
}

// A request is carried out in the frame after it is made, and what it changed reaches the tree as
// frames are built, so one frame would not be enough to check the outcome.
void settle(Harness& h) {
    for (int i = 0; i < 3; ++i) h.frame();
}

// Names come in the order of the tree, which the tests compare exactly.
std::vector<std::string> names_of(const Harness& h, Role role) {
    std::vector<std::string> names;
    for (const Node& n : h.tree().nodes) {
        if (n.role == role) names.push_back(n.name);
    }
    return names;
}

// Sends one request and runs the frames that carry it out. Look nodes up again afterwards, since
// the tree is rebuilt meanwhile. A null node fails the test but returns only from this helper, so
// the caller's next lines still run.
void ask(Harness& h, Request::Kind kind, const Node* node, std::string text = {}, double value = 0) {
    ASSERT_NE(node, nullptr);
    h.ask({kind, node->id, std::move(text), value});
    settle(h);
}

TEST(ScreenReader, ReadsTheTabsAndThePomodoro) {
    Harness h;
    h.read_by_screen_reader();
    settle(h);
    ASSERT_FALSE(h.tree().nodes.empty());
    EXPECT_EQ(h.tree().nodes[0].role, Role::Frame);
    EXPECT_EQ(h.tree().nodes[0].name, "VESPERLY");
    const Node* bar = h.node(Role::PageTabList);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(names_of(h, Role::PageTab), (std::vector<std::string>{"Pomodoro", "Timers", "Alarms", "Stopwatch"}));
    for (const Node& tab : h.tree().nodes) {
        if (tab.role != Role::PageTab) continue;
        // A node's parent is an index into the same list, not an id, so it is followed first and
        // the ids are compared after.
        EXPECT_EQ(h.tree().nodes[static_cast<std::size_t>(tab.parent)].id, bar->id) << tab.name;
        EXPECT_EQ(tab.states.has(State::Selected), tab.name == "Pomodoro") << tab.name;
        EXPECT_TRUE(tab.activatable);
    }
    for (const char* button : {"Start", "Skip", "Reset", "Credits", "Settings", "History"}) {
        EXPECT_NE(h.node(Role::PushButton, button), nullptr) << button;
    }
    const Node* ring = h.node(Role::ProgressBar, "Work");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->text, "25:00");
    // Bounds are the item's, in the window's points.
    const Node* start = h.node(Role::PushButton, "Start");
    const auto* item = h.item("Start");
    ASSERT_NE(item, nullptr);
    // The harness's own record of the drawn item is the reference: x is its left edge, and the
    // width is the distance between its edges.
    EXPECT_EQ(start->bounds.x, item->min.x);
    EXPECT_EQ(start->bounds.width, item->max.x - item->min.x);
}

TEST(ScreenReader, ItsRequestsAreDoneInTheNextFrame) {
    Harness h(with_timers(0));
    h.read_by_screen_reader();
    settle(h);
    // The id is copied out because the frames below rebuild the tree. An id that stays the same
    // lets a reader keep its place on the button while the caption goes from Start to Pause.
    const a11y::NodeId start = h.node(Role::PushButton, "Start")->id;
    ask(h, Request::Kind::Activate, h.node(Role::PushButton, "Start"));
    EXPECT_EQ(h.app().pomodoro.state, pomodoro::PomodoroState::Running);
    const Node* pause = h.node(Role::PushButton, "Pause");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->id, start) << "the same button, its caption changed";

    ask(h, Request::Kind::Activate, h.node(Role::PageTab, "Timers"));
    EXPECT_EQ(h.app().active_tab, 1u);
    EXPECT_EQ(names_of(h, Role::ListItem), (std::vector<std::string>{"Tea, 05:00", "Pasta, 05:00"}));
    const Node* search = h.node(Role::Entry);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->description, "Search timers");
    EXPECT_TRUE(search->states.has(State::Editable));
    ask(h, Request::Kind::SetText, search, "past");
    EXPECT_EQ(h.app().timers_tab.timer_search, "past");
    // The search ignores case: "past" finds "Pasta" and drops "Tea".
    EXPECT_EQ(names_of(h, Role::ListItem), (std::vector<std::string>{"Pasta, 05:00"}));
    EXPECT_EQ(h.node(Role::Entry)->text, "past");

    // A card's buttons are inside its list item.
    const Node* card = h.node(Role::ListItem);
    const Node* remove = h.node(Role::PushButton, "Delete");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(h.tree().nodes[static_cast<std::size_t>(remove->parent)].id, card->id);
    // The search is still in force, so Pasta's card is the only one and the first Edit button is
    // its own. That is why the saved change is looked for in timers[1].
    ask(h, Request::Kind::Activate, h.node(Role::PushButton, "Edit"));
    const Node* editor = h.node(Role::Dialog, "Edit timer");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->states.has(State::Modal));
    const Node* minutes = h.node(Role::SpinButton, "Minutes");
    ASSERT_NE(minutes, nullptr);
    ASSERT_TRUE(minutes->range.has_value());
    EXPECT_EQ(minutes->range->value, 5.0);
    EXPECT_EQ(minutes->range->max, 59.0);
    ask(h, Request::Kind::SetValue, minutes, {}, 12.0);
    EXPECT_EQ(h.node(Role::SpinButton, "Minutes")->range->value, 12.0);
    ask(h, Request::Kind::Activate, h.node(Role::PushButton, "Save"));
    // The timer had 300 seconds, shown as 5 minutes. Setting 12 changes the editor's field, and
    // Save then writes 12 x 60 = 720 seconds to the timer.
    EXPECT_EQ(h.app().timers[1].total_secs, 12u * 60u);
}

TEST(ScreenReader, ReachesTheKeyboardFocusAndMovesIt) {
    Harness h;
    h.read_by_screen_reader();
    settle(h);
    h.press(ImGuiKey_Tab);
    settle(h);
    // Tab may land on whichever item comes first, so the test looks for any focused node and names
    // none.
    const auto focused = std::find_if(h.tree().nodes.begin(), h.tree().nodes.end(),
                                      [](const Node& n) { return n.states.has(State::Focused); });
    ASSERT_NE(focused, h.tree().nodes.end()) << "Tab gave the focus to something";
    EXPECT_TRUE(focused->states.has(State::Focusable));

    ask(h, Request::Kind::Focus, h.node(Role::PushButton, "Reset"));
    EXPECT_TRUE(h.node(Role::PushButton, "Reset")->states.has(State::Focused));
    // Exactly one node has the focus, so the one that Tab reached must have lost it.
    EXPECT_EQ(std::count_if(h.tree().nodes.begin(), h.tree().nodes.end(),
                            [](const Node& n) { return n.states.has(State::Focused); }),
              1);
}

TEST(ScreenReader, ARunningCountdownIsToldOnceAMinute) {
    Harness h(with_timers(1));
    h.read_by_screen_reader();
    settle(h);
    ask(h, Request::Kind::Activate, h.node(Role::PushButton, "Start"));
    // Second by second for a minute and a bit: what the reader is told of the countdown.
    int told = 0;
    // A copy, not a reference: the harness's tree changes with each frame, and the comparison
    // needs the one from a second earlier.
    a11y::Tree before = h.tree();
    for (int second = 0; second < 70; ++second) {
        h.frame(1.0);
        for (const auto& changed : a11y::diff(before, h.tree()).changed) {
            // A node counts once however many of its fields are told. The diff separates what
            // changed from what is told, and only the second is counted, as the time itself moves
            // every second.
            if (changed.told.has(Field::Name) || changed.told.has(Field::Value) || changed.told.has(Field::Text)) ++told;
        }
        before = h.tree();
    }
    EXPECT_EQ(h.app().timers[0].remaining_secs, 300u - 70u);
    // At 4:00 the card's name, its time and its bar each move on once.
    EXPECT_EQ(told, 3);
    // After 70 seconds 300 - 70 = 230 are left, which is 3:50. The name in the tree is current
    // although the reader was last told at 4:00.
    EXPECT_EQ(names_of(h, Role::ListItem).front(), "Tea, 03:50") << "read at any time, it is the time now";
}

TEST(ScreenReader, ARingingAlarmIsAnAlertWithItsButtons) {
    settings::Settings s;
    model::Alarm a;
    a.id = 1;
    a.hour = 12;
    a.minute = 1;  // the harness's wall clock starts at 12:00:00
    a.enabled = true;
    a.label = "Wake up";
    s.alarms.push_back(a);
    s.next_alarm_id = 2;
    Harness h(s);
    h.read_by_screen_reader();
    settle(h);
    // The alarm is due 60 seconds after the start. The loop allows two more and stops as soon as
    // the alert appears, so the frames that follow find it still ringing.
    for (int i = 0; i < 62 && h.node(Role::Alert) == nullptr; ++i) h.frame(1.0);
    const Node* alert = h.node(Role::Alert);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->name, "Wake up");
    EXPECT_NE(h.node(Role::PushButton, "Snooze"), nullptr);
    ask(h, Request::Kind::Activate, h.node(Role::PushButton, "Stop"));
    // Stopping the alarm takes the alert out of the tree as well, so a reader isn't left on
    // something that has ended.
    EXPECT_EQ(h.node(Role::Alert), nullptr);
}

TEST(ScreenReader, NoTreeWhileNoReaderReads) {
    Harness h;
    // The harness was never told that a reader is present, so frames run as usual and the tree
    // stays empty.
    settle(h);
    EXPECT_TRUE(h.tree().nodes.empty());
}

}  // namespace
