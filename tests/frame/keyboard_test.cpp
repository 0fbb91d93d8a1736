/*
 * Drives the app one frame at a time with simulated keys, clicks and typed text, then checks the
 * app state, the written documents and the item that holds the keyboard focus. Table tests build a
 * new Harness for each case, let it settle, bring it into position, press one key and run that
 * case's expectation. Host keys stand for the shell's shortcuts and ImGui keys for navigation, and
 * several tests check that one press does not act as both. State is read straight after a press,
 * while the focus after an activation or an arrow key is read one frame later.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <imgui_internal.h>

#include "alarms/bell.h"
#include "audio/audio.h"
#include "harness.h"
#include "model/alarm.h"
#include "model/timer.h"
#include "pomodoro/records.h"

namespace {

using host::Key;
using testing_support::Harness;
using testing_support::Mods;
using State = pomodoro::PomodoroState;

// The tab numbers used throughout are 0 Pomodoro, 1 Timers, 2 Alarms and 3 Stopwatch; the nav bar
// test ties them to the captions. The rest of the document keeps its defaults.
settings::Settings on_tab(std::uint64_t tab) {
    settings::Settings s;
    s.active_tab = tab;
    return s;
}

// Total and remaining are equal, so the timer counts as not yet run: 300 of 300 seconds left. Its
// state keeps the model's default.
model::Timer timer(std::uint64_t id, std::string label) {
    model::Timer t;
    t.id = id;
    t.label = std::move(label);
    t.total_secs = t.remaining_secs = 300;
    return t;
}

// The days keep the model's default, so a test that needs the alarm on a given date has to set
// them, as the ringing test does.
model::Alarm alarm(std::uint64_t id, std::uint32_t hour, std::uint32_t minute) {
    model::Alarm a;
    a.id = id;
    a.hour = hour;
    a.minute = minute;
    a.enabled = true;
    return a;
}

// A click looks for its item by caption, so a newly opened window has to be drawn before a test
// can act on it. Three frames leave room for changes that ImGui applies one frame late.
void settle(Harness& h) {
    for (int i = 0; i < 3; ++i) h.frame();
}

// No focus reads as "(none)", so it compares and prints like any caption. Items that share a
// caption can't be told apart here; tab_round adds the position for that.
std::string focused(const Harness& h) {
    const auto* item = h.items().focused();
    return item == nullptr ? std::string("(none)") : item->caption;
}

// Presses Tab until the item with this caption has the focus; false when it never gets it.
bool tab_to(Harness& h, const std::string& caption, int limit = 60) {
    // The press comes before the check, so an item that already has the focus is found again only
    // after a full round. With equal captions the first one met ends the search.
    for (int i = 0; i < limit; ++i) {
        h.press(ImGuiKey_Tab);
        if (focused(h) == caption) return true;
    }
    return false;
}

// ---- shortcuts ----------------------------------------------------------------------------------

struct ShortcutCase {
    // Goes into the trace, since a failure inside a lambda reports just the lambda's own line.
    const char* name;
    std::uint64_t tab;
    std::function<void(Harness&)> before;  // after the first frames
    Key key;
    Mods mods;
    // Runs right after the press with no further frame, so the key's effect has to be in the app
    // by then.
    std::function<void(const record::VesperlyApp&)> expect;
};

// Cases without a setup step still need something to call: an empty std::function would throw when
// the loop runs it.
void nothing(Harness&) {}

// Most shortcuts come with cases where the same key must do nothing: another tab, an extra
// modifier, a disabled button or a window on top. Keep such a counterpart when adding a key.
TEST(Shortcuts, EachKeyDoesWhatItsButtonDoesOnItsTab) {
    const std::vector<ShortcutCase> cases = {
        {"Space starts the pomodoro", 0, nothing, Key::Space, {},
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.pomodoro.state, State::Running); }},
        {"Space pauses the pomodoro", 0, [](Harness& h) { h.click("Start"); }, Key::Space, {},
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.pomodoro.state, State::Paused); }},
        {"Space starts the stopwatch", 3, nothing, Key::Space, {},
         [](const record::VesperlyApp& a) { EXPECT_TRUE(a.run.stopwatch.stopwatch_running); }},
        {"Space does nothing on Timers", 1, nothing, Key::Space, {},
         [](const record::VesperlyApp& a) {
             // Both clocks are checked because Space starts one or the other on the neighbouring
             // tabs.
             EXPECT_FALSE(a.run.stopwatch.stopwatch_running);
             EXPECT_EQ(a.pomodoro.state, State::Idle);
         }},
        {"Shift+Space is no shortcut", 0, nothing, Key::Space, {.shift = true},
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.pomodoro.state, State::Idle); }},
        {"L takes a lap", 3, [](Harness& h) { h.click("Start"); h.frame(2.0); }, Key::L, {},
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.run.stopwatch.laps.size(), 1u); }},
        {"L does nothing while Lap is disabled", 3, nothing, Key::L, {},
         [](const record::VesperlyApp& a) { EXPECT_TRUE(a.run.stopwatch.laps.empty()); }},
        {"L does nothing while paused, as Lap", 3,
         [](Harness& h) { h.click("Start"); h.frame(2.0); h.click("Pause"); }, Key::L, {},
         [](const record::VesperlyApp& a) {
             // Shows that the two-second frame did reach the stopwatch, so the missing lap is due
             // to the pause and not to a clock still at zero.
             EXPECT_GT(a.run.stopwatch.stopwatch_elapsed, 1.0);
             EXPECT_TRUE(a.run.stopwatch.laps.empty());
         }},
        {"Ctrl+L is no lap", 3, [](Harness& h) { h.click("Start"); h.frame(2.0); }, Key::L, {.ctrl = true},
         [](const record::VesperlyApp& a) { EXPECT_TRUE(a.run.stopwatch.laps.empty()); }},
        {"R resets the stopwatch", 3, [](Harness& h) { h.click("Start"); h.frame(2.0); h.click("Lap"); }, Key::R, {},
         [](const record::VesperlyApp& a) {
             // The setup took a lap on a running clock, so all three values have to change:
             // running to stopped, about 2 s to 0, one lap to none.
             EXPECT_FALSE(a.run.stopwatch.stopwatch_running);
             EXPECT_EQ(a.run.stopwatch.stopwatch_elapsed, 0.0);
             EXPECT_TRUE(a.run.stopwatch.laps.empty());
         }},
        {"R does nothing on Pomodoro", 0, [](Harness& h) { h.click("Start"); }, Key::R, {},
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.pomodoro.state, State::Running); }},
        {"Ctrl+N opens New timer", 1, nothing, Key::N, {.ctrl = true},
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.timers_tab.timer_editor, record::Editor::New); }},
        {"Ctrl+N opens New alarm", 2, nothing, Key::N, {.ctrl = true},
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.alarms_tab.alarm_editor, record::Editor::New); }},
        {"Ctrl+N opens New alarm while New timer is open on Timers", 2,
         [](Harness& h) { h.app().timers_tab.timer_editor = record::Editor::New; }, Key::N, {.ctrl = true},
         [](const record::VesperlyApp& a) {
             // The timer editor was set directly in the state because its "+" button belongs to a
             // tab that is not shown. Each tab holds its own editor, so opening one must leave the
             // other as it was.
             EXPECT_EQ(a.alarms_tab.alarm_editor, record::Editor::New);
             EXPECT_EQ(a.timers_tab.timer_editor, record::Editor::New) << "the Timers tab keeps its own";
         }},
        {"Ctrl+N does nothing on Stopwatch", 3, nothing, Key::N, {.ctrl = true},
         [](const record::VesperlyApp& a) {
             EXPECT_EQ(a.timers_tab.timer_editor, record::Editor::None);
             EXPECT_EQ(a.alarms_tab.alarm_editor, record::Editor::None);
         }},
        {"Ctrl+N does nothing under Credits", 1, [](Harness& h) { h.click("Credits"); }, Key::N, {.ctrl = true},
         [](const record::VesperlyApp& a) {
             // The dialog must still be open as well: the shortcut is held back, and does not
             // close the dialog to make way for the editor.
             EXPECT_EQ(a.open_dialog, record::kCreditsDialog);
             EXPECT_EQ(a.timers_tab.timer_editor, record::Editor::None);
         }},
        {"Escape closes Credits", 3, [](Harness& h) { h.click("Credits"); }, Key::Escape, {},
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.open_dialog, record::kNoDialog); }},
        {"Escape closes Settings", 0, [](Harness& h) { h.click("Settings"); }, Key::Escape, {},
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.open_dialog, record::kNoDialog); }},
        {"Escape closes History", 0, [](Harness& h) { h.click("History"); }, Key::Escape, {},
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.open_dialog, record::kNoDialog); }},
        {"Escape leaves a History window that another tab hides", 3,
         [](Harness& h) { h.app().open_dialog = record::kHistoryDialog; }, Key::Escape, {},
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.open_dialog, record::kHistoryDialog); }},
        // The editor opens with the keyboard in its label field: one Escape closes it.
        {"Escape closes New alarm", 2, [](Harness& h) { h.click("+"); h.frame(); }, Key::Escape, {},
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.alarms_tab.alarm_editor, record::Editor::None); }},
        {"Escape closes Credits before the editor under it", 1,
         [](Harness& h) { h.click("+"); h.frame(); h.click("Credits"); }, Key::Escape, {},
         [](const record::VesperlyApp& a) {
             // One Escape takes away one layer. With Credits above New timer the first press
             // closes Credits, and the editor would need a second.
             EXPECT_EQ(a.open_dialog, record::kNoDialog);
             EXPECT_EQ(a.timers_tab.timer_editor, record::Editor::New);
         }},
        {"Escape leaves a Settings window that another tab hides", 1,
         [](Harness& h) { h.app().open_dialog = record::kSettingsDialog; }, Key::Escape, {},
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.open_dialog, record::kSettingsDialog); }},
        {"Alt+1 shows Pomodoro", 3, nothing, Key::Digit1, {.alt = true},
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.active_tab, record::kPomodoroTab); }},
        {"Alt+2 shows Timers", 0, nothing, Key::Digit2, {.alt = true},
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.active_tab, record::kTimersTab); }},
        {"Alt+3 shows Alarms", 0, nothing, Key::Digit3, {.alt = true},
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.active_tab, record::kAlarmsTab); }},
        {"Alt+4 shows Stopwatch", 0, nothing, Key::Digit4, {.alt = true},
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.active_tab, record::kStopwatchTab); }},
        {"2 alone switches nothing", 0, nothing, Key::Digit2, {},
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.active_tab, record::kPomodoroTab); }},
    };
    // The first settle draws the tab, so that the setup can click its captions; the second draws
    // what the setup opened, so that the key meets the finished view.
    for (const ShortcutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(on_tab(c.tab));
        settle(h);
        c.before(h);
        settle(h);
        h.press(c.key, c.mods);
        c.expect(h.app());
    }
}

TEST(Shortcuts, SpaceChangesTheDocumentLikeTheStartButton) {
    Harness h(on_tab(0));
    settle(h);
    h.press(Key::Space);
    // The write is looked for after five more seconds of frame time, not at the press itself.
    h.frame(5.0);
    // Stops the test here if nothing was written, since back() on an empty list is undefined.
    ASSERT_FALSE(h.writes().empty());
    EXPECT_EQ(h.writes().back().pomodoro.state, State::Running);
}

// In a text field the plain keys type; Alt+digit, Ctrl+N and Escape act at once, and a key with
// Ctrl or Alt types nothing.
TEST(Shortcuts, AFieldTakesThePlainKeysAndTheOthersActFromIt) {
    // Adds to ShortcutCase the field that has the keyboard and the text that arrives with the key,
    // so a case can check both the action and what landed in the field.
    struct Case {
        const char* name;
        std::uint64_t tab;
        const char* field;  // clicked before the key
        Key key;
        Mods mods;
        const char* typed;  // what the key types, as the shell hands it on
        std::function<void(const record::VesperlyApp&)> expect;
    };
    const std::vector<Case> cases = {
        {"L types into the search", 1, "Search timers", Key::L, {}, "l",
         [](const record::VesperlyApp& a) {
             EXPECT_EQ(a.timers_tab.timer_search, "l");
             EXPECT_TRUE(a.run.stopwatch.laps.empty());
         }},
        {"Space types into the search", 1, "Search timers", Key::Space, {}, " ",
         [](const record::VesperlyApp& a) { EXPECT_EQ(a.timers_tab.timer_search, " "); }},
        {"Alt+3 shows Alarms from the search, typing nothing", 1, "Search timers", Key::Digit3, {.alt = true}, "3",
         [](const record::VesperlyApp& a) {
             EXPECT_EQ(a.active_tab, record::kAlarmsTab);
             EXPECT_EQ(a.timers_tab.timer_search, "");
         }},
        {"Ctrl+N opens New timer from the search", 1, "Search timers", Key::N, {.ctrl = true}, "n",
         [](const record::VesperlyApp& a) {
             EXPECT_EQ(a.timers_tab.timer_editor, record::Editor::New);
             EXPECT_EQ(a.timers_tab.timer_search, "");
         }},
        {"Alt+1 leaves New alarm's label for Pomodoro, typing nothing", 2, "Label (optional)", Key::Digit1,
         {.alt = true}, "1",
         [](const record::VesperlyApp& a) {
             EXPECT_EQ(a.active_tab, record::kPomodoroTab);
             // "Tea" was typed before the key, so an Alt+1 that also typed its digit would leave
             // "Tea1" here.
             EXPECT_EQ(a.alarms_tab.new_alarm.label, "Tea");
         }},
        {"One Escape closes New alarm from its label", 2, "Label (optional)", Key::Escape, {}, "",
         [](const record::VesperlyApp& a) {
             EXPECT_EQ(a.alarms_tab.alarm_editor, record::Editor::None);
             EXPECT_EQ(a.alarms_tab.new_alarm.label, "Tea") << "closing keeps what was typed, as Cancel does";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(on_tab(c.tab));
        h.app().timers = {timer(1, "Tea")};
        settle(h);
        // The label exists only once the editor is open. Ctrl+N opens it with the keyboard already
        // in the label, so "Tea" is typed without a click; the search field is on the tab from the
        // start and is clicked.
        if (std::string_view(c.field) == "Label (optional)") {
            h.press(Key::N, {.ctrl = true});
            settle(h);
            h.type("Tea");
        } else {
            h.click(c.field);
        }
        // A click hides the focus outline, and focused() is then null, so null is accepted. An
        // outline on some other item would mean that the key is about to go to the wrong place.
        ASSERT_TRUE(h.items().focused() == nullptr || h.items().focused()->caption == c.field);
        h.press_typing(c.key, c.mods, c.typed);
        c.expect(h.app());
    }
}

// ---- keyboard focus -----------------------------------------------------------------------------

TEST(KeyboardFocus, TabReachesEveryNavTabAndEnterSwitchesToIt) {
    Harness h(on_tab(0));
    settle(h);
    EXPECT_EQ(focused(h), "(none)") << "no outline before the keyboard is used";
    // Follows the bar from the tab after Pomodoro and ends on Pomodoro, so the Right arrow below
    // has Timers as its neighbour.
    const std::pair<const char*, std::uint64_t> tabs[] = {
        {"Timers", 1}, {"Alarms", 2}, {"Stopwatch", 3}, {"Pomodoro", 0}};
    for (const auto& [caption, value] : tabs) {
        ASSERT_TRUE(tab_to(h, caption)) << caption;
        h.press(ImGuiKey_Enter);
        EXPECT_EQ(h.app().active_tab, value) << caption;
        // The press has already changed the tab; this frame draws the new view, in which the focus
        // must still be on the nav item.
        h.frame();
        EXPECT_EQ(focused(h), caption) << "the focus stays on the tab";
    }
    // Arrows move along the bar; Space activates too.
    h.press(ImGuiKey_RightArrow);
    // ImGui carries out an arrow move in the frame after the key, so reading the focus sooner
    // would still give "Pomodoro".
    h.frame();
    EXPECT_EQ(focused(h), "Timers");
    h.press(ImGuiKey_Space);
    EXPECT_EQ(h.app().active_tab, record::kTimersTab);
}

// Every enabled interactive item of the frame, by caption and position.
std::set<std::pair<std::string, float>> items_of(const Harness& h) {
    // A caption alone is not unique, as two timer cards each have a Start. The position is packed
    // into one number: x 20 and y 300 give 200300. An item that moved between two calls would
    // therefore count as a different one.
    std::set<std::pair<std::string, float>> all;
    for (const auto& item : h.items().items()) {
        // Disabled items are left out because Tab passes over them, as it does over Lap on a
        // stopped stopwatch.
        if (item.enabled) all.insert({item.caption, item.min.x * 10000.0f + item.min.y});
    }
    return all;
}

// Tab through the frame's items twice round; returns those that had the focus.
std::set<std::pair<std::string, float>> tab_round(Harness& h, std::size_t count) {
    std::set<std::pair<std::string, float>> seen;
    // Ten items give 22 presses, two rounds and two spare, so the result does not depend on where
    // the focus starts.
    for (std::size_t i = 0; i < 2 * count + 2; ++i) {
        h.press(ImGuiKey_Tab);
        // Uses the same formula as items_of, which is what lets the two sets be compared item by
        // item. Presses that leave nothing focused add nothing.
        if (const auto* f = h.items().focused()) seen.insert({f->caption, f->min.x * 10000.0f + f->min.y});
    }
    return seen;
}

// must_reach names the captions a view has to offer, not a full list. must_not_reach also picks
// the kind of check: when it is empty, the view is taken for a plain tab and each enabled item has
// to be visited.
struct ViewCase {
    const char* name;
    std::function<settings::Settings()> settings;
    std::function<void(Harness&)> open;
    std::vector<std::string> must_reach;
    std::vector<std::string> must_not_reach;  // under a dialog
};

TEST(KeyboardFocus, TabVisitsEveryControlOfEveryTabAndDialog) {
    const auto stopwatch = [] { return on_tab(3); };
    const auto timers = [] {
        settings::Settings s = on_tab(1);
        s.timers = {timer(1, "Tea"), timer(2, "Eggs")};
        // Stays above the ids in use, 1 and 2, so the next timer added would not share one.
        s.next_timer_id = 3;
        return s;
    };
    const auto alarms = [] {
        settings::Settings s = on_tab(2);
        s.alarms = {alarm(1, 7, 30)};
        s.next_alarm_id = 2;
        return s;
    };
    // Captions have to match to the character: the step button is U+2212, the minus sign, not an
    // ASCII hyphen. A caption that several items share, such as Start on two timer cards, is
    // reached as soon as one of them is.
    const std::vector<ViewCase> cases = {
        {"Pomodoro", [] { return on_tab(0); }, nothing,
         {"History", "Settings", "Credits", "scene", "Start", "Skip", "Reset", "dot", "\u203A", "Pomodoro", "Stopwatch"},
         {}},
        {"Stopwatch", stopwatch, [](Harness& h) { h.click("Start"); }, {"Pause", "Lap", "Reset", "Credits"}, {}},
        {"Timers", timers, nothing, {"Search timers", "All", "Start", "Reset", "X", "+", "Timers"}, {}},
        {"Alarms", alarms, nothing, {"X", "alarm_on", "+", "Alarms"}, {}},
        {"Credits", stopwatch, [](Harness& h) { h.click("Credits"); }, {"Close"}, {"Start", "Stopwatch"}},
        {"Settings", [] { return on_tab(0); }, [](Harness& h) { h.click("Settings"); },
         {"Close", "Volume", "Auto-start next phase", "Mute", "\u2212", "+"}, {"Start", "Timers"}},
        {"History", [] { return on_tab(0); }, [](Harness& h) { h.click("History"); }, {"Close"}, {"Start", "Pomodoro"}},
        {"New timer", timers, [](Harness& h) { h.click("+"); },
         {"Close", "Label (optional)", "timer_h", "timer_m", "timer_s", "Cancel", "Add"}, {"Tea", "Search timers"}},
        {"New alarm", alarms, [](Harness& h) { h.click("+"); },
         {"Close", "alarm_h", "alarm_m", "Mon", "Sun", "Cancel", "Add"}, {"alarm_on", "Alarms"}},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.settings());
        settle(h);
        c.open(h);
        settle(h);
        // Taken after the view is open and settled, because its size sets the number of Tab
        // presses and its positions are compared with those seen on the way.
        const auto all = items_of(h);
        const auto seen = tab_round(h, all.size());
        std::set<std::string> captions;
        // Drops the positions, since the two lists of the case name captions alone.
        for (const auto& [caption, where] : seen) captions.insert(caption);
        for (const std::string& caption : c.must_reach) EXPECT_TRUE(captions.count(caption)) << caption;
        for (const std::string& caption : c.must_not_reach) EXPECT_FALSE(captions.count(caption)) << caption;
        // Under a dialog the collected items can include those of the covered view, which Tab has
        // to leave out, so the full comparison is made for plain tabs only.
        if (c.must_not_reach.empty()) {
            // On a tab, Tab visits every item there is.
            for (const auto& item : all) EXPECT_TRUE(seen.count(item)) << "never focused: " << item.first;
        }
    }
}

TEST(KeyboardFocus, TabFollowsTheOrderOnScreenAndEndsWithTheNavBar) {
    Harness h(on_tab(0));
    settle(h);
    // Top bar left to right, the strip (its disabled "‹" passed over), the scene above the buttons
    // (laid out from the bottom up), then the nav bar, and round again.
    const std::vector<std::string> expected = {"History", "Settings", "Credits", "dot",      "\u203A",
                                               "scene",   "Start",    "Skip",    "Reset",    "Pomodoro",
                                               "Timers",  "Alarms",   "Stopwatch", "History"};
    std::vector<std::string> seen;
    // A round has 13 different captions, and the 14th entry, History again, shows that it closes.
    // The limit of 40 presses ends the loop if the focus gets stuck.
    for (int i = 0; i < 40 && seen.size() < expected.size(); ++i) {
        h.press(ImGuiKey_Tab);
        // A caption equal to the last one is not added again, so neighbours with the same caption
        // fold into one entry.
        if (seen.empty() || seen.back() != focused(h)) seen.push_back(focused(h));
    }
    EXPECT_EQ(seen, expected);
}

// ImGui has its own meaning for both keys: Ctrl+Tab opens a window switcher, and tapping Alt moves
// the navigation to a window's menu layer. Either would take the keyboard from the search field.
TEST(KeyboardFocus, CtrlTabAndAltAloneChangeNothing) {
    Harness h(on_tab(1));
    h.app().timers = {timer(1, "Tea")};
    settle(h);
    h.click("Search timers");
    ImGuiIO& io = ImGui::GetIO();
    for (int i = 0; i < 20; ++i) {  // held long enough for ImGui's list of windows to show
        // Written straight into ImGui's input, and again before each frame, because the switcher
        // shows only after the keys have been held for a while; a single press would not bring it
        // up.
        io.KeyCtrl = true;
        io.KeysDown[io.KeyMap[ImGuiKey_Tab]] = true;
        h.frame();
    }
    h.frame();
    // The window that the switcher has selected; null means that no switching is under way. This
    // internal field is why the test includes imgui_internal.h.
    EXPECT_EQ(GImGui->NavWindowingTarget, nullptr);
    io.KeyAlt = true;  // Alt pressed and released alone
    h.frame();
    h.frame();
    h.type("x");
    EXPECT_EQ(h.app().timers_tab.timer_search, "x") << "the search field still has the keyboard";
}

TEST(KeyboardFocus, ShiftTabGoesBackAndTheFocusStaysOnAButtonWhoseCaptionFlips) {
    Harness h(on_tab(3));
    settle(h);
    ASSERT_TRUE(tab_to(h, "Reset"));
    // Start, Lap and Reset stand in that order, so one step back from Reset would be Lap if it
    // were enabled.
    h.press(ImGuiKey_Tab, {.shift = true});
    EXPECT_EQ(focused(h), "Start") << "Lap is disabled and passed over";
    h.press(ImGuiKey_Enter);
    EXPECT_TRUE(h.app().run.stopwatch.stopwatch_running);
    h.frame();
    // ImGui tracks the focus by item id. An id made from the caption would change along with Start
    // to Pause and the focus would be lost, so both captions have to share one id.
    EXPECT_EQ(focused(h), "Pause");
    h.press(ImGuiKey_Space);
    // If the key worked both as the button's activation and as the shortcut, the stopwatch would
    // pause and start again, and would still be running here.
    EXPECT_FALSE(h.app().run.stopwatch.stopwatch_running) << "Space activates the focused button once";
}

TEST(KeyboardFocus, SpaceOnAFocusedControlIsNotTheStartShortcut) {
    Harness h(on_tab(0));
    settle(h);
    ASSERT_TRUE(tab_to(h, "Skip"));
    h.press(Key::Space);
    // The phase shows that Skip was activated; the Idle state on the next line shows that the same
    // key did not reach the shortcut too.
    EXPECT_EQ(h.app().pomodoro.phase, pomodoro::Phase::ShortBreak);
    EXPECT_EQ(h.app().pomodoro.state, State::Idle) << "Space skipped, it did not also start";
    // A click hides the outline: Space is Start/Pause again.
    h.click("Reset");
    EXPECT_EQ(focused(h), "(none)");
    h.press(Key::Space);
    EXPECT_EQ(h.app().pomodoro.state, State::Running);
}

TEST(KeyboardFocus, UpAndDownStepAFocusedWheel) {
    Harness h(on_tab(1));
    settle(h);
    h.press(Key::N, {.ctrl = true});
    settle(h);
    ASSERT_TRUE(tab_to(h, "timer_h"));
    EXPECT_EQ(h.app().timers_tab.new_timer.hours, 0u);
    h.press(ImGuiKey_DownArrow);
    // The hours run from 0 to 23, so one step down from 0 lands on 23; the two steps up that
    // follow go 23, 0, 1.
    EXPECT_EQ(h.app().timers_tab.new_timer.hours, 23u) << "Down steps back, with wrap-around";
    h.press(ImGuiKey_UpArrow);
    h.press(ImGuiKey_UpArrow);
    EXPECT_EQ(h.app().timers_tab.new_timer.hours, 1u);
    h.frame();
    EXPECT_EQ(focused(h), "timer_h") << "the keys stepped the wheel instead of moving the focus";
    // Right moves on to the minutes.
    h.press(ImGuiKey_RightArrow);
    h.frame();
    EXPECT_EQ(focused(h), "timer_m");
    h.press(ImGuiKey_UpArrow);
    // One step up from the 5 minutes a new draft starts with. The hours keep their 1, so the key
    // went to the newly focused wheel alone.
    EXPECT_EQ(h.app().timers_tab.new_timer.minutes, 6u);
    EXPECT_EQ(h.app().timers_tab.new_timer.hours, 1u);
}

// A wheel with the keyboard on it takes typed numbers and the Page keys; its unit shows under it.
TEST(KeyboardFocus, AFocusedWheelTakesTypedNumbersAndPageKeys) {
    Harness h(on_tab(1));
    settle(h);
    h.press(Key::N, {.ctrl = true});
    settle(h);
    for (const char* unit : {"h", "min", "s"}) EXPECT_NE(h.items().find_text(unit), nullptr) << unit;
    // A reference into the app's own draft, so each check below reads the current value without
    // fetching it again.
    record::TimerDraft& d = h.app().timers_tab.new_timer;
    ASSERT_TRUE(tab_to(h, "timer_m"));
    h.type("1");
    h.type("5");
    // The second digit extends the first: 1, then 1 × 10 + 5 = 15.
    EXPECT_EQ(d.minutes, 15u);
    EXPECT_EQ(d.label, "") << "the digits went to the wheel, not to the label";
    h.frame(1.5);
    h.type("7");
    EXPECT_EQ(d.minutes, 7u) << "after a pause a digit starts a new number";
    h.press(ImGuiKey_PageUp);
    // A Page key moves ten steps: 7 + 10 = 17.
    EXPECT_EQ(d.minutes, 17u);
    h.press(ImGuiKey_PageDown);
    h.press(ImGuiKey_PageDown);
    // 17 goes back to 7, and 7 − 10 = −3 wraps round the 60 minutes to 57.
    EXPECT_EQ(d.minutes, 57u) << "ten back, wrapping";
    h.frame();
    EXPECT_EQ(focused(h), "timer_m") << "the Page keys turned the wheel instead of moving the focus";
    h.press(ImGuiKey_LeftArrow);
    h.type("4");
    h.type("5");
    // The 4 alone is a valid hour, but 45 is above 23, so the wheel drops the 4 and keeps the 5.
    EXPECT_EQ(d.hours, 5u) << "45 is no hour: the 5 starts a new one";
    // Still 57, so both digits went to the hours once Left had moved the focus.
    EXPECT_EQ(d.minutes, 57u);
    // A clicked wheel takes digits too, without the focus outline.
    const ImVec2 seconds = h.item("timer_s")->centre();
    h.click_at(seconds);
    h.type("30");
    // Both digits come from one call and still combine, 3 and then 30.
    EXPECT_EQ(d.seconds, 30u);
}

TEST(KeyboardFocus, RightAndLeftStepAFocusedSlider) {
    Harness h(on_tab(0));
    settle(h);
    h.click("Settings");
    settle(h);
    // Read from the app, so the checks hold for whatever volume it starts with.
    const float before = h.app().audio_volume;
    ASSERT_TRUE(tab_to(h, "Volume"));
    h.press(ImGuiKey_LeftArrow);
    EXPECT_NEAR(h.app().audio_volume, before - 0.05f, 1e-6f);
    h.press(ImGuiKey_RightArrow);
    h.press(ImGuiKey_RightArrow);
    // One step down and two up make a net +0.05, capped at full volume: 0.5 goes 0.45, 0.5, 0.55,
    // while 1.0 goes 0.95, 1.0, 1.0. The tolerance allows for float rounding.
    EXPECT_NEAR(h.app().audio_volume, std::min(before + 0.05f, 1.0f), 1e-6f);
    h.frame();
    EXPECT_EQ(focused(h), "Volume");
}

TEST(KeyboardFocus, EnterOnTheCloseButtonClosesTheDialogAndTabIntoAFieldTypes) {
    Harness h(on_tab(1));
    settle(h);
    h.press(Key::N, {.ctrl = true});
    settle(h);
    // The editor opens with the keyboard already in this field. As tab_to presses before it looks,
    // it leaves the label and comes back a round later, so the field really is entered by Tab.
    ASSERT_TRUE(tab_to(h, "Label (optional)"));
    h.frame();
    h.type("Tea");
    EXPECT_EQ(h.app().timers_tab.new_timer.label, "Tea") << "a field reached by Tab takes typing at once";
    ASSERT_TRUE(tab_to(h, "Close"));
    EXPECT_EQ(h.app().timers_tab.new_timer.label, "Tea") << "Tab out of a field keeps its text";
    h.press(ImGuiKey_Enter);
    h.frame();
    EXPECT_EQ(h.app().timers_tab.timer_editor, record::Editor::None);
    // Close drops the draft: the typed "Tea" must not turn into a timer.
    EXPECT_TRUE(h.app().timers.empty());
}

// ---- the ringing alarm ----------------------------------------------------------------------------

std::int64_t local(const char* text) {
    // Gives the epoch seconds of a local date and time, the zone in which an alarm's hour and
    // minute are meant.
    std::tm t{};
    strptime(text, "%Y-%m-%d %H:%M:%S", &t);
    // Lets mktime work out whether summer time applies. The zero from the initializer would mean
    // standard time and put summer dates an hour off.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST(KeyboardFocus, WhileAnAlarmRingsSpaceAndEscapeAreLeftToItsWindow) {
    settings::Settings s = on_tab(0);
    s.alarms = {alarm(1, 7, 30)};
    // With each weekday set, the alarm rings whatever day the chosen date falls on.
    s.alarms[0].days = {true, true, true, true, true, true, true};
    s.next_alarm_id = 2;
    Harness h(s);
    // Sets the wall clock shortly before 07:30, and the four one-second frames carry it past the
    // minute. The alarm starts by the clock running on, not by being set off directly.
    h.platform().wall_epoch = local("2025-01-06 07:29:59") - 1;
    for (int i = 0; i < 4; ++i) h.frame(1.0);
    ASSERT_TRUE(h.has("Stop"));
    // Opens a dialog beneath the ringing window, so that Escape has something it could wrongly
    // close.
    h.click("Settings");
    settle(h);
    ASSERT_TRUE(h.has("Stop"));
    h.press(Key::Space);
    h.press(Key::Escape);
    // On this tab Space would otherwise start the pomodoro, so Idle shows that the shortcut was
    // held back.
    EXPECT_EQ(h.app().pomodoro.state, State::Idle);
    EXPECT_EQ(h.app().open_dialog, record::kSettingsDialog) << "Escape does not close what the ringing window covers";
    EXPECT_TRUE(h.has("Stop"));
    // Tab keeps to the ringing window: Snooze first, then Stop.
    h.press(ImGuiKey_Tab);
    EXPECT_EQ(focused(h), "Snooze");
    h.press(ImGuiKey_Tab);
    EXPECT_EQ(focused(h), "Stop");
    h.press(ImGuiKey_Tab);
    EXPECT_EQ(focused(h), "Snooze");
    // From Snooze one step back wraps round to Stop, so the Enter that follows presses Stop and
    // silences the alarm.
    h.press(ImGuiKey_Tab, {.shift = true});
    h.press(ImGuiKey_Enter);
    EXPECT_TRUE(alarms::ringing(h.app().run.alarm_watch).empty());
    EXPECT_FALSE(h.app().services.audio->alert_on());
}

// ---- typed and pasted text beyond U+FFFF ----------------------------------------------------------

TEST(TypedText, EmojiTypedOrPastedIsStoredAsItself) {
    Harness h(on_tab(1));
    // The second timer has no emoji, so the search below has something to filter out.
    h.app().timers = {timer(1, "Green 🍵"), timer(2, "Eggs")};
    settle(h);
    h.click("Search timers");
    h.type("🍵");
    EXPECT_EQ(h.app().timers_tab.timer_search, "🍵");
    h.frame();
    EXPECT_TRUE(h.has("X")) << "the search finds the timer with the emoji";
    // A timer card has one X, so a single X among two timers means that Eggs is hidden.
    EXPECT_EQ(h.items().count("X"), 1u);

    h.press(Key::Escape);
    h.app().timers_tab.timer_search.clear();
    h.press(Key::N, {.ctrl = true});
    settle(h);
    h.click("Label (optional)");
    h.type("Tea ");
    h.clipboard = "🫖 pot";
    h.press(ImGuiKey_V, {.ctrl = true});
    // The paste goes in at the cursor, after the typed "Tea ", and so keeps that trailing space.
    EXPECT_EQ(h.app().timers_tab.new_timer.label, "Tea 🫖 pot");
    // Copying gives the clipboard the real characters, not their stand-ins.
    h.press(ImGuiKey_A, {.ctrl = true});
    h.press(ImGuiKey_C, {.ctrl = true});
    // The clipboard held just "🫖 pot" before, so the longer text can only come from this copy.
    EXPECT_EQ(h.clipboard, "Tea 🫖 pot");
    h.press_enter();
    h.frame();
    // Enter in the label adds the timer to the two already there. The count is asserted first, so
    // that back() below is the new timer and not Eggs.
    ASSERT_EQ(h.app().timers.size(), 3u);
    EXPECT_EQ(h.app().timers.back().label, "Tea 🫖 pot");
    ASSERT_FALSE(h.writes().empty());
    // The saved document has to hold the same characters as the app, not a form used while
    // editing.
    EXPECT_EQ(h.writes().back().timers.back().label, "Tea 🫖 pot");
}

}  // namespace
