// The clock tabs in everyday use: the add button on each tab and where it sits, controls that fit
// the smallest window, digits that keep their place, and the keyboard across tab switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include "harness.h"
#include "model/alarm.h"
#include "model/timer.h"

namespace {

using host::Key;
using testing_support::Harness;
using testing_support::Mods;

// Twelve cards on each of the two tabs, more than fit the windows used here, so the lists scroll
// and cards can come to lie near the add button. Every second alarm is enabled, so both looks of a
// card appear.
settings::Settings busy(std::uint64_t tab) {
    settings::Settings s;
    s.active_tab = tab;
    for (std::uint64_t i = 1; i <= 12; ++i) {
        model::Timer t;
        t.id = i;
        t.label = "Timer " + std::to_string(i);
        t.total_secs = t.remaining_secs = 300;
        s.timers.push_back(t);
        model::Alarm a;
        a.id = i;
        a.hour = static_cast<std::uint32_t>(i);
        a.enabled = i % 2 == 0;
        a.label = "Alarm " + std::to_string(i);
        s.alarms.push_back(a);
    }
    s.next_timer_id = s.next_alarm_id = 13;
    return s;
}

// Items are read from the last drawn frame, so a few frames without input let the layout catch up
// with a click, a scroll or a tab switch.
void settle(Harness& h) {
    for (int i = 0; i < 3; ++i) h.frame();
}

// The comparisons are strict, so rectangles that only share an edge do not overlap.
bool overlap(ImVec2 a_min, ImVec2 a_max, ImVec2 b_min, ImVec2 b_max) {
    return a_min.x < b_max.x && b_min.x < a_max.x && a_min.y < b_max.y && b_min.y < a_max.y;
}

// No control shows under the add button: every other item's visible part misses it.
void expect_add_button_covers_nothing(const Harness& h, const std::string& where) {
    const auto* plus = h.item("+");
    ASSERT_NE(plus, nullptr) << where;
    for (const auto& item : h.items().items()) {
        // The button is recognised by its address in the list, since it would always overlap
        // itself.
        if (&item == plus) continue;
        const ImVec2 min = item.visible_min();
        const ImVec2 max = item.visible_max();
        // An item scrolled out of view has an empty visible part and can't be covered.
        if (max.x <= min.x || max.y <= min.y) continue;
        EXPECT_FALSE(overlap(min, max, plus->min, plus->max)) << where << ": \"+\" covers " << item.caption;
    }
}

TEST(AddButton, CoversNoControlAtTheSmallestAndAWideWindowScrolledAnywhere) {
    for (const ImVec2 size : {ImVec2(360.0f, 600.0f), ImVec2(900.0f, 500.0f), ImVec2(420.0f, 820.0f)}) {
        for (const std::uint64_t tab : {record::kTimersTab, record::kAlarmsTab}) {
            Harness h(busy(tab), size);
            settle(h);
            const std::string where = std::to_string(static_cast<int>(size.x)) + "x" +
                                      std::to_string(static_cast<int>(size.y)) + " tab " + std::to_string(tab);
            expect_add_button_covers_nothing(h, where);
            // Scrolled a little, then to the end: the last card clears it too.
            for (const float wheel : {-1.0f, -1000.0f}) {
                // The wheel acts on what lies under the pointer, and a card's "X" lies inside the
                // scrolled list. The second amount is far more than the list is long, so it stops
                // at the end.
                h.scroll_at(h.item("X")->centre(), wheel);
                settle(h);
                expect_add_button_covers_nothing(h, where + " scrolled");
            }
        }
    }
}

TEST(AddButton, EachTabsButtonOpensItsEditorWhateverTheOtherTabHasOpen) {
    // Each tab keeps its editor state in its own part of the record. The test opens both editors
    // in turn and comes back, so state shared between the tabs would show up as a missing button
    // or a closed editor.
    Harness h(busy(record::kTimersTab));
    settle(h);
    h.click("+");
    ASSERT_EQ(h.app().timers_tab.timer_editor, record::Editor::New);
    settle(h);
    EXPECT_FALSE(h.has_add_button()) << "not while the tab's own editor is open";
    h.click("Alarms");
    settle(h);
    ASSERT_TRUE(h.has_add_button()) << "the Alarms tab has no editor of its own open";
    h.click("+");
    EXPECT_EQ(h.app().alarms_tab.alarm_editor, record::Editor::New);
    settle(h);
    EXPECT_TRUE(h.has("alarm_h"));
    h.click("Timers");
    settle(h);
    EXPECT_EQ(h.app().timers_tab.timer_editor, record::Editor::New) << "the Timers tab kept its editor";
    EXPECT_TRUE(h.has("timer_h"));
    EXPECT_FALSE(h.has_add_button());
    // Not on the other tabs, and not under the Credits window.
    h.click("Cancel");
    settle(h);
    EXPECT_TRUE(h.has_add_button());
    h.click("Credits");
    settle(h);
    EXPECT_FALSE(h.has_add_button());
    h.press(Key::Escape);
    // These two tabs have nothing to add. They are reached by shortcut here, after Escape has
    // closed the Credits window.
    for (const Key tab : {Key::Digit1, Key::Digit4}) {
        h.press(tab, {.alt = true});
        settle(h);
        EXPECT_FALSE(h.has_add_button());
    }
}

TEST(Editors, TheDayRowIsWholeInTheSmallestWindow) {
    Harness h(busy(record::kAlarmsTab), ImVec2(360.0f, 600.0f));
    settle(h);
    h.click("+");
    for (int i = 0; i < 4; ++i) h.frame();
    const auto* close = h.item("Close");
    // The label field serves as the measure of the editor's content: the day chips may not reach
    // beyond its left or right edge, apart from half a pixel of rounding.
    const auto* label = h.item("Label (optional)");
    ASSERT_TRUE(close && label);
    for (const char* day : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}) {
        const auto* chip = h.item(day);
        ASSERT_NE(chip, nullptr) << day;
        EXPECT_GE(chip->min.x, label->min.x) << day;
        EXPECT_LE(chip->max.x, label->max.x + 0.5f) << day << " within the editor's content";
        EXPECT_LE(chip->max.x, 360.0f) << day;
        // The visible part ends where the chip ends, so no clipping region cuts it, which the
        // comparisons of position alone would not reveal.
        EXPECT_FLOAT_EQ(chip->visible_max().x, chip->max.x) << day << " is not cut off";
    }
    h.click("Sun");
    EXPECT_TRUE(h.app().alarms_tab.new_alarm.days[6]) << "Sunday can be chosen";
    // Every control of both editors lies on the screen.
    for (const std::uint64_t tab : {record::kTimersTab, record::kAlarmsTab}) {
        Harness e(busy(tab), ImVec2(360.0f, 600.0f));
        settle(e);
        e.click("edit", 0);
        for (int i = 0; i < 4; ++i) e.frame();
        ASSERT_TRUE(e.has("Save"));
        // The editor's items come after its close button.
        const auto& items = e.items().items();
        const auto close_button = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.caption == "Close"; });
        ASSERT_NE(close_button, items.end());
        // What comes before the close button belongs to the tab underneath, whose scrolled cards
        // may well lie outside the window, so the check starts at the button.
        for (auto item = close_button; item != items.end(); ++item) {
            EXPECT_TRUE(item->min.x >= 0.0f && item->max.x <= 360.0f && item->min.y >= 0.0f && item->max.y <= 600.0f)
                << item->caption;
        }
    }
}

// The running time's digits keep their places: its left edge stands still as it counts.
TEST(Digits, TheRunningStopwatchDoesNotMoveSideways) {
    settings::Settings s;
    s.active_tab = record::kStopwatchTab;
    Harness h(s);
    settle(h);
    h.click("Start");
    // Two digits each for minutes, seconds and hundredths. regex_match needs the whole text to
    // fit, so a longer text that merely contains a time is not picked up.
    const std::regex time(R"(\d\d:\d\d\.\d\d)");
    std::vector<float> left;
    std::vector<std::string> shown;
    for (int i = 0; i < 50; ++i) {
        // Each step is 1.37 hundredths, so 50 frames cover about 0.69 s and the last digits keep
        // changing, wide and narrow ones alike.
        h.frame(0.0137);  // every hundredth shows up in turn
        for (const auto& t : h.items().texts()) {
            if (std::regex_match(t.text, time)) {
                left.push_back(t.min.x);
                shown.push_back(t.text);
            }
        }
    }
    // One match per frame: the time was drawn every time, and no other text was taken for it.
    ASSERT_EQ(left.size(), 50u);
    EXPECT_NE(shown.front(), shown.back());
    // Compared exactly, because even a shift of a fraction of a pixel would show as a tremble.
    for (std::size_t i = 0; i < left.size(); ++i) EXPECT_EQ(left[i], left.front()) << shown[i];
}

// However many laps there are, the time and the buttons keep their places: the laps alone scroll.
TEST(Digits, LapsThatOverflowMoveNeitherTheTimeNorTheButtons) {
    for (const ImVec2 size : {ImVec2(900.0f, 500.0f), ImVec2(360.0f, 600.0f)}) {
        settings::Settings s;
        s.active_tab = record::kStopwatchTab;
        Harness h(s, size);
        settle(h);
        h.click("Start");
        h.frame(1.0);
        const std::regex time(R"(\d\d:\d\d\.\d\d)");
        auto time_left = [&] {
            for (const auto& t : h.items().texts()) {
                if (std::regex_match(t.text, time)) return t.min.x;
            }
            return -1.0f;
        };
        const float before = time_left();
        // The position is copied, because the clicks below draw new frames with new items.
        const ImVec2 lap_before = h.item("Lap")->min;
        // Twelve laps are more than the space below the buttons holds in these windows, so the lap
        // list has to scroll.
        for (int i = 0; i < 12; ++i) {
            h.click("Lap");
            h.frame(0.5);
        }
        settle(h);
        EXPECT_EQ(h.app().run.stopwatch.laps.size(), 12u);
        EXPECT_EQ(time_left(), before) << size.x << "x" << size.y;
        EXPECT_EQ(h.item("Lap")->min.x, lap_before.x);
        EXPECT_EQ(h.item("Lap")->min.y, lap_before.y);
    }
}

TEST(Digits, LapColumnsLineUp) {
    settings::Settings s;
    s.active_tab = record::kStopwatchTab;
    Harness h(s);
    settle(h);
    h.click("Start");
    // The waits differ so that the lap times are made of different digits. Columns aligned on the
    // left, or by the width of their text, would end at different places.
    for (const double wait : {1.11, 7.08, 0.4}) {
        h.frame(wait);
        h.click("Lap");
    }
    h.frame();
    std::vector<float> right_edges;
    for (const auto& t : h.items().texts()) {
        // The leading plus sign picks out one column of the lap list, one text for each lap.
        if (t.text.starts_with("+")) right_edges.push_back(t.max.x);
    }
    ASSERT_EQ(right_edges.size(), 3u);
    EXPECT_FLOAT_EQ(right_edges[0], right_edges[1]);
    EXPECT_FLOAT_EQ(right_edges[1], right_edges[2]);
}

// Gives a caption even when nothing has the focus, so the tests can compare strings without
// checking for null.
std::string focused(const Harness& h) {
    const auto* item = h.items().focused();
    return item == nullptr ? std::string("(none)") : item->caption;
}

// Space after a switch of tabs is the new tab's Space, not a press of the old top bar's control.
TEST(Keyboard, ATabSwitchLeavesNoFocusInTheTopBar) {
    Harness h(busy(record::kTimersTab));
    settle(h);
    // Tabs forward until Credits has the focus, at most ten times, so a missing item fails the
    // assertion below instead of looping for ever.
    for (int i = 0; i < 10 && focused(h) != "Credits"; ++i) h.press(ImGuiKey_Tab);
    ASSERT_EQ(focused(h), "Credits");
    // The switch is made by shortcut, because a click on the tab would move the focus by itself
    // and hide a focus that stayed behind.
    h.press(Key::Digit4, {.alt = true});
    settle(h);
    EXPECT_EQ(focused(h), "(none)");
    h.press(Key::Space);
    EXPECT_EQ(h.app().open_dialog, record::kNoDialog) << "Space did not press Credits";
    EXPECT_TRUE(h.app().run.stopwatch.stopwatch_running) << "Space is the Stopwatch's own";
}

// The round add button's focus outline is round: no corner of a square around it is drawn.
TEST(Keyboard, TheRoundAddButtonHasARoundOutline) {
    Harness h(busy(record::kAlarmsTab));
    settle(h);
    for (int i = 0; i < 10 && focused(h) != "+"; ++i) h.press(ImGuiKey_Tab);
    ASSERT_EQ(focused(h), "+");
    const auto* plus = h.item("+");
    const ImVec2 c = plus->centre();
    const float radius = (plus->max.x - plus->min.x) * 0.5f;
    // The outline is found by its colour among the vertices of the last frame drawn; there is no
    // item to ask for it.
    const ImU32 outline = ImGui::GetColorU32(ImGuiCol_NavHighlight);
    int drawn = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
            if (v.col != outline) continue;
            const float d = std::hypot(v.pos.x - c.x, v.pos.y - c.y);
            // Bounds the search to the surroundings of the button, since other shapes may use the
            // same colour.
            if (d > radius + 12.0f) continue;  // another item's
            ++drawn;
            // A round outline stays a few pixels outside the radius, while a square's corners lie
            // about 1.41 times as far out as its sides. With a radius of 20 the limit is 26.5, and
            // a corner at 28.3 would fail.
            EXPECT_LT(d, radius + 6.5f) << "a corner at " << v.pos.x << "," << v.pos.y;
        }
    }
    // Without this the test would pass when no outline is drawn at all; a circle takes many more
    // vertices than eight.
    EXPECT_GT(drawn, 8);
}

}  // namespace
