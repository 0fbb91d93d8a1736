/*
 * Drives the alarms tab through the whole app: each test fills a settings record, hands it to a
 * Harness, and then clicks, types and runs frames as a user would. Results are read from three
 * places: the items and texts recorded while drawing, the app's own state, and the settings
 * written so far. A change has to be drawn before its items can be looked up, which is why frames
 * are run between an action and a check of the screen. The tests cover the editor, the cards and
 * their layout, saving and undo, long lists, and the note about waking the computer.
 */
#include <gtest/gtest.h>

#include "harness.h"
#include "model/alarm.h"

namespace {

using testing_support::Harness;

// Builds settings that open on the alarms tab with `count` one-time alarms, all switched on, an
// hour apart from 06:15. Ids start at 1, so three alarms are 1 at 06:15, 2 at 07:15 and 3 at
// 08:15; tests find cards by these times. The hour is not wrapped at 24, so a test with many
// alarms that needs real times sets them itself.
settings::Settings with_alarms(std::size_t count) {
    settings::Settings s;
    s.active_tab = 2;
    for (std::size_t i = 0; i < count; ++i) {
        model::Alarm a;
        a.id = i + 1;
        a.hour = static_cast<std::uint32_t>(6 + i);
        a.minute = 15;
        a.enabled = true;
        a.vibrate = true;
        s.alarms.push_back(a);
    }
    // Beyond the highest id in use, so an alarm added later gets an id of its own.
    s.next_alarm_id = count + 1;
    return s;
}

// Opens the New alarm editor with the "+" button and lets the window settle its size.
void open_editor(Harness& h) {
    // The button has to be drawn once before it can be clicked.
    h.frame();
    h.click("+");
    for (int i = 0; i < 4; ++i) h.frame();
}

TEST(AlarmsView, EmptyTabHasNoCardsAndAddButtonOpensTheEditor) {
    settings::Settings s;
    s.active_tab = 2;
    Harness h(s);
    h.frame();
    EXPECT_FALSE(h.has("X"));
    open_editor(h);
    EXPECT_EQ(h.app().alarms_tab.alarm_editor, record::Editor::New);
    EXPECT_TRUE(h.has("alarm_h"));
    EXPECT_TRUE(h.has("alarm_m"));
    EXPECT_FALSE(h.has("alarm_s"));
    EXPECT_FALSE(h.has_add_button()) << "the add button hides while the editor is open";
}

TEST(AlarmsView, EditorLaysOutDaysAndButtonsAsDrawn) {
    settings::Settings s;
    s.active_tab = 2;
    Harness h(s);
    open_editor(h);
    const char* days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // Starts at the second day and compares each with its left neighbour: six equal gaps, all on
    // one row.
    for (std::size_t d = 1; d < 7; ++d) {
        const auto* left = h.item(days[d - 1]);
        const auto* right = h.item(days[d]);
        ASSERT_TRUE(left && right);
        EXPECT_FLOAT_EQ(right->min.x - left->max.x, 6.0f) << days[d];
        EXPECT_FLOAT_EQ(right->min.y, left->min.y);
    }
    const auto* cancel = h.item("Cancel");
    const auto* add = h.item("Add");
    ASSERT_TRUE(cancel && add);
    EXPECT_FLOAT_EQ(cancel->max.x - cancel->min.x, 110.0f);
    EXPECT_FLOAT_EQ(cancel->max.y - cancel->min.y, 44.0f);
    EXPECT_FLOAT_EQ(add->max.x - add->min.x, 130.0f);
    EXPECT_FLOAT_EQ(add->max.y - add->min.y, 44.0f);
    EXPECT_FLOAT_EQ(cancel->min.x, h.item("Mon")->min.x) << "Cancel at the left edge";
    // Compares the middle of the two wheels taken together with the middle between Cancel's left
    // edge and Add's right edge, to within half a pixel.
    EXPECT_NEAR((h.item("alarm_h")->min.x + h.item("alarm_m")->max.x) * 0.5f, (cancel->min.x + add->max.x) * 0.5f, 0.5f)
        << "the wheels in the middle of the dialog";
    EXPECT_GE(add->max.x - cancel->min.x, 300.0f) << "the content is at least 300 wide";
    // The small allowance absorbs float rounding. Add may reach further right than Sunday, as the
    // content can be wider than the row of days.
    EXPECT_GE(add->max.x + 0.01f, h.item("Sun")->max.x) << "Add at the right edge of the content";
}

TEST(AlarmsView, AddingTakesWheelsAndDaysThenClearsOnlyTheDays) {
    settings::Settings s;
    s.active_tab = 2;
    // An id that could not come from counting the empty list: the new alarm must take 7 and leave
    // 8 for the next.
    s.next_alarm_id = 7;
    Harness h(s);
    open_editor(h);
    // The wheel's rows are 34 apart, so a click that far below the centre chooses the next hour.
    // The minute wheel is left alone and gives the 30 checked below.
    const ImVec2 hour = h.item("alarm_h")->centre();
    h.click_at(ImVec2(hour.x, hour.y + 34.0f));  // the row below: 8
    h.click("Sat");
    h.click("Sun");
    h.frame();
    EXPECT_TRUE(h.item("Sat")->selected);
    EXPECT_FALSE(h.item("Fri")->selected);
    h.click("Add");
    EXPECT_EQ(h.app().alarms_tab.alarm_editor, record::Editor::None);
    ASSERT_EQ(h.app().alarms.size(), 1u);
    const model::Alarm& a = h.app().alarms[0];
    EXPECT_EQ(a.id, 7u);
    EXPECT_EQ(a.hour, 8u);
    EXPECT_EQ(a.minute, 30u);
    EXPECT_EQ(model::days_summary(a.days), "Weekends");
    EXPECT_TRUE(a.enabled);
    EXPECT_TRUE(a.vibrate);
    EXPECT_TRUE(a.label.empty());
    EXPECT_EQ(h.app().next_alarm_id, 8u);

    // Reopened: the wheels keep 08:30, the days are cleared.
    open_editor(h);
    EXPECT_EQ(h.app().alarms_tab.new_alarm.hour, 8u);
    EXPECT_EQ(h.app().alarms_tab.new_alarm.minute, 30u);
    for (const char* day : {"Mon", "Sat", "Sun"}) EXPECT_FALSE(h.item(day)->selected) << day;
    h.click("Add");
    ASSERT_EQ(h.app().alarms.size(), 2u);
    // With no day chosen the alarm is a one-time one, which shows that the weekend of the first
    // alarm did not carry over.
    EXPECT_EQ(model::days_summary(h.app().alarms[1].days), "Once");
}

TEST(AlarmsView, CancelKeepsTheChosenDaysAndCreatesNothing) {
    settings::Settings s;
    s.active_tab = 2;
    Harness h(s);
    open_editor(h);
    h.click("Wed");
    h.click("Mon");
    h.click("Mon");  // off again
    h.click("Cancel");
    EXPECT_EQ(h.app().alarms_tab.alarm_editor, record::Editor::None);
    EXPECT_TRUE(h.app().alarms.empty());
    // Days count from Monday at index 0, so only Wednesday, index 2, is left: the two clicks on
    // Monday cancel out. Cancel leaves the draft alone, where Add clears its days.
    EXPECT_EQ(h.app().alarms_tab.new_alarm.days, (model::Days{false, false, true, false, false, false, false}));
}

TEST(AlarmsView, ToggleAndDeleteChangeTheListWithoutAnImmediateWrite) {
    Harness h(with_alarms(3));
    h.frame();
    ASSERT_EQ(h.items().count("X"), 3u);
    // The number picks among items of the same name, from 0, so this is the switch of the second
    // card, the 07:15 alarm.
    h.click("alarm_on", 1);
    EXPECT_FALSE(h.app().alarms[1].enabled);
    EXPECT_FALSE(h.item("alarm_on", 1)->selected);
    // Deleting from the middle shows that the right alarm goes and that those on both sides stay.
    h.click("X", 1);
    ASSERT_EQ(h.app().alarms.size(), 2u);
    EXPECT_EQ(h.app().alarms[0].id, 1u);
    EXPECT_EQ(h.app().alarms[1].id, 3u) << "the others close up in list order";
    h.frame();
    EXPECT_EQ(h.items().count("X"), 2u);
    EXPECT_TRUE(h.writes().empty()) << "alarm edits wait for the paced save";
    // Runs enough frames for the paced save to come due; the settings written then must already
    // lack the deleted alarm.
    for (int i = 0; i < 60 * 6; ++i) h.frame();
    ASSERT_FALSE(h.writes().empty());
    EXPECT_EQ(h.writes().back().alarms.size(), 2u);
}

TEST(AlarmsView, GridHasTwoColumnsOnlyWhenWiderThanTall) {
    Harness h(with_alarms(3));
    h.frame();
    h.frame();
    // Portrait: one card per row.
    EXPECT_LT(h.item("X", 0)->max.y, h.item("X", 1)->min.y);
    // The cards' X buttons stand in for the cards: each one lies wholly above the next, so no two
    // share a row.
    EXPECT_LT(h.item("X", 1)->max.y, h.item("X", 2)->min.y);

    // Wider than tall, which is what brings the second column.
    h.resize(ImVec2(1000.0f, 700.0f));
    h.frame();
    h.frame();
    const auto* first = h.item("X", 0);
    const auto* second = h.item("X", 1);
    const auto* third = h.item("X", 2);
    EXPECT_FLOAT_EQ(first->min.y, second->min.y) << "two cards share the first row";
    EXPECT_LT(first->max.x, second->min.x);
    EXPECT_GT(third->min.y, first->max.y) << "the third card starts the second row";
    // In two columns the third card falls in row two, column one, straight below the first.
    EXPECT_FLOAT_EQ(third->min.x, first->min.x);
}

TEST(AlarmsView, StoredValuesOutOfRangeAndRepeatedIdsAreShownAsStored) {
    settings::Settings s = with_alarms(2);
    s.alarms[0].hour = 25;
    s.alarms[0].minute = 99;
    // Both alarms now have the same id, so a delete that went by id could take the wrong one or
    // both. The click is on the second card, and the alarm left over must be the first, its hour
    // still 25 and not brought into range.
    s.alarms[1].id = s.alarms[0].id;
    Harness h(s);
    for (int i = 0; i < 3; ++i) h.frame();
    EXPECT_EQ(h.items().count("X"), 2u);
    h.click("X", 1);
    ASSERT_EQ(h.app().alarms.size(), 1u);
    EXPECT_EQ(h.app().alarms[0].hour, 25u);
}

}  // namespace

namespace {

// Gives the layout a few frames to come to rest before positions are read or clicked.
void settle(Harness& h) {
    for (int i = 0; i < 3; ++i) h.frame();
}

TEST(AlarmsView, LabelsAreTypedInTheEditorAndShownAfterTheDays) {
    settings::Settings s;
    s.active_tab = 2;
    Harness h(s);
    h.frame();
    // Ctrl+N opens the New alarm editor, and the text that follows is typed without clicking a
    // field, so the label must have the focus from the start.
    h.press(host::Key::N, {.ctrl = true});
    h.type("  Wake up ");
    h.click("Add");
    ASSERT_EQ(h.app().alarms.size(), 1u);
    // Spaces at both ends are dropped when the alarm is added, and the draft's label is emptied so
    // that the next new alarm does not inherit it.
    EXPECT_EQ(h.app().alarms[0].label, "Wake up");
    EXPECT_TRUE(h.app().alarms_tab.new_alarm.label.empty());
    settle(h);
    EXPECT_NE(h.items().find_text("Once \u00B7 Wake up"), nullptr);
}

// A long label ends with an ellipsis before the switch, shows whole under the pointer and in the
// editor, and stays whole in the record; at 900 x 500 as at the default size.
TEST(AlarmsView, LongLabelsEndWithAnEllipsisAndShowWholeOnHoverAndInTheEditor) {
    const std::string eighty = "Wake up for the early train with a label of eighty characters, cut before the switch";
    for (const ImVec2 size : {ImVec2(420.0f, 820.0f), ImVec2(900.0f, 500.0f)}) {
        settings::Settings s = with_alarms(2);
        s.alarms[0].label = eighty;
        Harness h(s, size);
        settle(h);
        const auto* toggle = h.item("alarm_on");
        ASSERT_NE(toggle, nullptr);
        // Points into the recorded texts, so its position is used before another frame is drawn.
        const ui::kit::Recorder::Text* shown = nullptr;
        for (const auto& t : h.items().texts()) {
            if (t.text.find("Wake up") != std::string::npos) shown = &t;
        }
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->text.ends_with("\u2026")) << shown->text;
        EXPECT_LT(shown->max.x, toggle->min.x) << "the line ends before the switch";
        // Just inside the left end of the line, halfway down, so that the pointer rests on the
        // label and not on the switch.
        ImGui::GetIO().MousePos = ImVec2(shown->min.x + 5.0f, (shown->min.y + shown->max.y) * 0.5f);
        h.frame();
        h.frame();
        ASSERT_FALSE(h.items().tooltips().empty());
        EXPECT_NE(h.items().tooltips().back().find(eighty), std::string::npos) << h.items().tooltips().back();
        const auto* time = h.items().find_text("06:15");
        ASSERT_NE(time, nullptr);
        h.click_at(ImVec2((time->min.x + time->max.x) * 0.5f, (time->min.y + time->max.y) * 0.5f));
        settle(h);
        ASSERT_EQ(h.app().alarms_tab.alarm_editor, record::Editor::Edit);
        // The draft and the record both hold the full label: the ellipsis belongs to the drawing
        // only.
        EXPECT_EQ(h.app().alarms_tab.alarm_draft.label, eighty);
        EXPECT_EQ(h.app().alarms[0].label, eighty);
    }
}

TEST(AlarmsView, ClickingTheTimeOpensItsEditorAndSaveKeepsIdPlaceAndSwitch) {
    settings::Settings s = with_alarms(3);
    // Off and labelled, unlike its neighbours, so that an edit which switched the alarm on or
    // reached another card would show.
    s.alarms[1].enabled = false;
    s.alarms[1].label = "Gym";
    Harness h(s);
    settle(h);
    const auto* time = h.items().find_text("07:15");
    ASSERT_NE(time, nullptr);
    h.click_at(ImVec2((time->min.x + time->max.x) * 0.5f, (time->min.y + time->max.y) * 0.5f));
    settle(h);
    ASSERT_EQ(h.app().alarms_tab.alarm_editor, record::Editor::Edit);
    EXPECT_TRUE(h.has("Save"));
    EXPECT_EQ(h.app().alarms_tab.alarm_draft.label, "Gym");
    EXPECT_EQ(h.app().alarms_tab.alarm_draft.hour, 7u);
    // Selects the old label so that typing replaces it; without this "Gym" would still be part of
    // the result.
    h.press(ImGuiKey_A, {.ctrl = true});
    h.type("Swim");
    const ImVec2 minutes = h.item("alarm_m")->centre();
    h.click_at(ImVec2(minutes.x, minutes.y + 34.0f));  // 15 -> 16
    h.click("Sat");
    h.click("Save");
    EXPECT_EQ(h.app().alarms_tab.alarm_editor, record::Editor::None);
    ASSERT_EQ(h.app().alarms.size(), 3u);
    const model::Alarm& a = h.app().alarms[1];
    EXPECT_EQ(a.id, 2u);
    EXPECT_EQ(a.label, "Swim");
    EXPECT_EQ(a.minute, 16u);
    // Index 5 is Saturday, counted from Monday at 0.
    EXPECT_TRUE(a.days[5]);
    EXPECT_FALSE(a.enabled) << "an edit keeps the switch as it was";
    // The edited alarm is still between the same two neighbours, so saving changed it in place and
    // did not append a new one.
    EXPECT_EQ(h.app().alarms[0].id, 1u);
    EXPECT_EQ(h.app().alarms[2].id, 3u);
}

TEST(AlarmsView, UndoBringsADeletedAlarmBackAndSavesAgain) {
    Harness h(with_alarms(3));
    settle(h);
    h.click("X", 1);
    ASSERT_EQ(h.app().alarms.size(), 2u);
    h.frame();
    ASSERT_NE(h.items().find_text("Alarm 07:15 deleted"), nullptr) << "the bar names what Undo brings back";
    // The delete is saved as before, with the paced save.
    h.frame(5.5);
    h.frame();
    ASSERT_EQ(h.writes().size(), 1u);
    EXPECT_EQ(h.writes().back().alarms.size(), 2u);
    h.click("Undo");
    ASSERT_EQ(h.app().alarms.size(), 3u);
    EXPECT_EQ(h.app().alarms[1].id, 2u);
    EXPECT_EQ(h.app().alarms[1].hour, 7u);
    // Checked straight after the click, with no time allowed for a paced save.
    ASSERT_EQ(h.writes().size(), 2u) << "the undo saves again, at once";
    EXPECT_EQ(h.writes().back().alarms.size(), 3u);
    h.frame();
    EXPECT_FALSE(h.has("Undo"));
}

TEST(AlarmsView, CardsOnAndOffAreLevelInTwoColumns) {
    settings::Settings s = with_alarms(2);
    s.alarms[1].enabled = false;
    // Wider than tall, so the card that is on and the one that is off stand side by side and their
    // edges can be compared.
    Harness h(s, ImVec2(900.0f, 500.0f));
    settle(h);
    const auto* on = h.item("edit", 0);
    const auto* off = h.item("edit", 1);
    ASSERT_TRUE(on && off);
    EXPECT_FLOAT_EQ(on->min.y, off->min.y);
    EXPECT_FLOAT_EQ(on->max.y, off->max.y);
    EXPECT_FLOAT_EQ(h.item("X", 0)->min.y, h.item("X", 1)->min.y);
    EXPECT_TRUE(h.item("alarm_on", 0)->selected);
    EXPECT_FALSE(h.item("alarm_on", 1)->selected);
}

// Thousands of alarms: only the rows on screen are built, and the last can still be reached.
TEST(AlarmsView, ThreeThousandAlarmsBuildOnlyTheRowsOnScreen) {
    settings::Settings s = with_alarms(3000);
    // Keeps every hour between 0 and 23; with_alarms alone would count up to 3005.
    for (std::size_t i = 0; i < s.alarms.size(); ++i) s.alarms[i].hour = static_cast<std::uint32_t>(i % 24);
    Harness h(s);
    settle(h);
    // The bounds are loose on purpose, so that a small change in card height does not matter: the
    // point is a handful of cards and not 3000.
    const std::size_t built = h.items().count("X");
    EXPECT_GT(built, 2u);
    EXPECT_LT(built, 12u);
    // Much further than the list is long, so it comes to rest at its end whatever the height of a
    // row.
    h.scroll_at(h.item("X")->centre(), -1000000.0f);
    for (int i = 0; i < 3; ++i) h.frame();
    EXPECT_LT(h.items().count("X"), 12u);
    // The last card built must now be the last alarm, id 3000. Once it is deleted, 2999 alarms
    // remain and the last of them has id 2999.
    h.click("X", h.items().count("X") - 1);
    ASSERT_EQ(h.app().alarms.size(), 2999u);
    EXPECT_EQ(h.app().alarms.back().id, 2999u) << "the last alarm was deleted";
}

}  // namespace

namespace {

constexpr const char* kWakeNote = "This computer will not wake up for alarms";

// Where nothing can wake the computer, one line under the list says so while an alarm is on; it
// goes with the last alarm switched off, and never shows where the computer can be woken.
TEST(AlarmsView, OneLineUnderTheListSaysWhenNothingCanWakeTheComputer) {
    Harness h(with_alarms(3));
    h.frame();
    EXPECT_EQ(h.items().find_text(kWakeNote), nullptr) << "the computer can be woken";

    // Set by hand, so the result does not depend on whether the machine running the test can be
    // woken.
    h.app().run.computer_wakes_for_alarms = false;
    h.frame();
    const auto* note = h.items().find_text(kWakeNote);
    ASSERT_NE(note, nullptr);
    // Index 1 asks for a second occurrence of the text, which must not exist.
    EXPECT_EQ(h.items().find_text(kWakeNote, 1), nullptr) << "said once, not on each card";
    // The third and last of the alarms, so a note below this time is below every card.
    const auto* last_time = h.items().find_text("08:15");
    ASSERT_NE(last_time, nullptr);
    EXPECT_GT(note->min.y, last_time->max.y) << "under the list";

    // The computer still cannot be woken here; only the alarms change, so it is their switches
    // that take the note away.
    for (model::Alarm& a : h.app().alarms) a.enabled = false;
    h.frame();
    EXPECT_EQ(h.items().find_text(kWakeNote), nullptr) << "nothing to wake for";
}

// With more alarms than fit, the list keeps room for the line, which stays on screen above the
// navigation bar.
TEST(AlarmsView, TheWakeNoteStaysOnScreenUnderAFullList) {
    Harness h(with_alarms(30));
    h.app().run.computer_wakes_for_alarms = false;
    h.frame();
    h.frame();
    const auto* note = h.items().find_text(kWakeNote);
    ASSERT_NE(note, nullptr);
    // The window is 820 high by default and the bar takes the lowest 60, so the note has to end
    // above 760.
    EXPECT_LT(note->max.y, 820.0f - 60.0f);
}

}  // namespace
