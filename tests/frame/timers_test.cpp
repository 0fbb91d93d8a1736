/*
 * Drives the Timers tab through clicks, typing, scrolling and passing time, then checks the app
 * state, what was drawn and what was written to the settings. Items are found by caption, with an
 * index that counts in drawing order; that order follows the state of the timers, so it can differ
 * from the stored list that the assertions index. A view has to be drawn before something in it
 * can be clicked, and after a change further frames let the layout come to rest, which is why the
 * helpers run several.
 */
#include <gtest/gtest.h>

#include <tuple>

#include <limits>
#include <string>

#include "harness.h"
#include "lists/undo.h"
#include "model/timer.h"
#include "ui/kit/recorder.h"
#include "ui/timers/timer_editor.h"
#include "ui/timers/timers.h"

namespace {

using testing_support::Harness;
using model::TimerState;
namespace kit = ui::kit;

// created_at is a fixed value, so two calls with the same arguments give equal timers; the check
// after Cancel relies on that to compare a whole timer at once. Callers that pass only a state get
// 300 seconds with all of them left.
model::Timer make_timer(std::uint64_t id, std::string label, TimerState state, std::uint32_t total = 300,
                        std::uint32_t remaining = 300) {
    model::Timer t;
    t.id = id;
    t.label = std::move(label);
    t.total_secs = total;
    t.remaining_secs = remaining;
    t.state = state;
    t.created_at = 1765699500;
    return t;
}

settings::Settings timers_tab(std::vector<model::Timer> timers = {}) {
    settings::Settings s;
    s.active_tab = 1;
    // This must be read before the move below empties the vector. It expects ids that count up
    // from 1, so that a timer added in a test gets a free one: three timers give 4.
    s.next_timer_id = timers.size() + 1;
    s.timers = std::move(timers);
    return s;
}

// Loading turns running timers to paused; tests that want one running set it after loading.
void run(Harness& h, std::size_t index) { h.app().timers[index].state = TimerState::Running; }

// The first frame measures rows and cards; from the second on, items stay where they are drawn.
void settle(Harness& h) {
    h.frame();
    h.frame();
}

// Clicks the middle of the label, found by its text as drawn. A label that is not on screen fails
// here, but an ASSERT in a helper ends only the helper, and the test goes on without an open
// editor. The three frames give the editor time to open.
void click_card_of(Harness& h, std::string_view label) {
    const auto* text = h.items().find_text(label);
    ASSERT_NE(text, nullptr) << label;
    h.click_at(ImVec2((text->min.x + text->max.x) * 0.5f, (text->min.y + text->max.y) * 0.5f));
    for (int i = 0; i < 3; ++i) h.frame();
}

void open_editor(Harness& h) {
    // The button is looked up among the items already drawn, so a frame has to come before the
    // click.
    h.frame();
    h.click("+");
    for (int i = 0; i < 4; ++i) h.frame();
}

TEST(TimersView, SearchAndFiltersShowOnlyWhenThereIsSomethingToNarrow) {
    Harness h(timers_tab());
    h.frame();
    EXPECT_FALSE(h.has("Search timers"));
    EXPECT_FALSE(h.has("All"));
    // A filter other than All keeps them, even with no timers.
    h.app().timers_tab.timer_filter = model::TimerFilter::Idle;
    h.frame();
    EXPECT_TRUE(h.has("Search timers"));
    EXPECT_TRUE(h.item("Idle")->selected);
    EXPECT_FALSE(h.item("All")->selected);
    h.app().timers_tab.timer_filter = model::TimerFilter::All;
    h.app().timers_tab.timer_search = " \t ";
    h.frame();
    EXPECT_FALSE(h.has("Search timers")) << "white space alone is no search";
    h.app().timers_tab.timer_search = "x";
    h.frame();
    EXPECT_TRUE(h.has("Search timers"));
}

TEST(TimersView, CreateWithWheelsAndAddWritesAtOnceAndResetsTheEditor) {
    Harness h(timers_tab());
    open_editor(h);
    ASSERT_EQ(h.app().timers_tab.timer_editor, record::Editor::New);
    ASSERT_TRUE(h.has("timer_s"));
    // The values on a wheel are 34 points apart: a click that far below the centre picks the next
    // value, one that far above it the previous, and seconds wrap from 0 to 59. The total is then
    // 6 x 60 + 59 = 419.
    const ImVec2 minutes = h.item("timer_m")->centre();
    h.click_at(ImVec2(minutes.x, minutes.y + 34.0f));  // 5 -> 6
    const ImVec2 seconds = h.item("timer_s")->centre();
    h.click_at(ImVec2(seconds.x, seconds.y - 34.0f));  // 0 -> 59
    h.click("Add");
    EXPECT_EQ(h.app().timers_tab.timer_editor, record::Editor::None);
    ASSERT_EQ(h.app().timers.size(), 1u);
    const model::Timer& t = h.app().timers[0];
    EXPECT_EQ(t.id, 1u);
    EXPECT_EQ(t.label, "6 min 59 s");
    EXPECT_EQ(t.total_secs, 419u);
    EXPECT_EQ(t.remaining_secs, 419u);
    EXPECT_EQ(t.state, TimerState::Idle);
    EXPECT_GT(t.created_at, 1700000000);
    EXPECT_EQ(h.app().next_timer_id, 2u);
    ASSERT_EQ(h.writes().size(), 1u) << "written in the frame of the click";
    EXPECT_EQ(h.writes().back().timers.size(), 1u);
    EXPECT_EQ(h.app().timers_tab.new_timer.hours, 0u);
    EXPECT_EQ(h.app().timers_tab.new_timer.minutes, 5u);
    EXPECT_EQ(h.app().timers_tab.new_timer.seconds, 0u);
}

// The presets set the wheels; the one the wheels show is selected; an edited timer has none.
TEST(TimersView, PresetsSetTheWheelsOfANewTimer) {
    // The stored timer is there for the end of the test, which needs a card to edit.
    Harness h(timers_tab({make_timer(1, "Tea", TimerState::Idle)}));
    open_editor(h);
    h.frame();
    for (const char* p : {"1 min", "3 min", "5 min", "10 min", "15 min", "30 min", "1 h"}) ASSERT_TRUE(h.has(p)) << p;
    EXPECT_TRUE(h.item("5 min")->selected) << "the new timer's 5 minutes";
    const ImVec2 seconds = h.item("timer_s")->centre();
    h.click_at(ImVec2(seconds.x, seconds.y + 34.0f));  // 0:05:01
    h.frame();
    EXPECT_FALSE(h.item("5 min")->selected);
    h.click("1 h");
    const record::TimerDraft& d = h.app().timers_tab.new_timer;
    // A preset sets all three wheels: the 5 minutes and the 1 second from before are cleared, and
    // an hour is held as 1, 0, 0 and not as 60 minutes.
    EXPECT_EQ(std::tuple(d.hours, d.minutes, d.seconds), std::tuple(1u, 0u, 0u));
    h.click("15 min");
    h.frame();
    EXPECT_TRUE(h.item("15 min")->selected);
    EXPECT_FALSE(h.item("1 h")->selected);
    h.click("Add");
    ASSERT_EQ(h.app().timers.size(), 2u);
    EXPECT_EQ(h.app().timers.back().total_secs, 900u);
    EXPECT_EQ(h.app().timers.back().label, "15 min");

    h.frame();
    click_card_of(h, "Tea");
    ASSERT_EQ(h.app().timers_tab.timer_editor, record::Editor::Edit);
    EXPECT_FALSE(h.has("15 min")) << "no presets when editing";
}

TEST(TimersView, EnterInTheLabelFieldAddsAndCloses) {
    Harness h(timers_tab());
    open_editor(h);
    h.click("Label (optional)");
    h.type("  Green tea ");
    h.press_enter();
    EXPECT_EQ(h.app().timers_tab.timer_editor, record::Editor::None);
    ASSERT_EQ(h.app().timers.size(), 1u);
    EXPECT_EQ(h.app().timers[0].label, "Green tea") << "trimmed";
    EXPECT_EQ(h.app().timers[0].total_secs, 300u);
    EXPECT_TRUE(h.app().timers_tab.new_timer.label.empty());
}

TEST(TimersView, ZeroDurationCreatesNothingAndKeepsTheLabel) {
    Harness h(timers_tab());
    // Set before the editor opens, so the test also relies on opening to leave the new timer's
    // draft as it is.
    h.app().timers_tab.new_timer.minutes = 0;
    h.app().timers_tab.new_timer.label = "nothing";
    open_editor(h);
    h.click("Add");
    EXPECT_EQ(h.app().timers_tab.timer_editor, record::Editor::None) << "Add still closes";
    EXPECT_TRUE(h.app().timers.empty());
    EXPECT_EQ(h.app().timers_tab.new_timer.label, "nothing");
    // An Add that creates nothing uses up no id.
    EXPECT_EQ(h.app().next_timer_id, 1u);
}

TEST(TimersView, AddOperationDefaultsBlankLabelsToTheDuration) {
    struct Case {
        const char* label;
        std::uint32_t h, m, s;
        const char* expected;
    };
    const Case cases[] = {
        {"", 1, 30, 0, "1 h 30 min"},
        {" \u3000\t", 0, 0, 45, "45 s"},  // Unicode white space only
        {" äpfel ", 0, 1, 1, "äpfel"},
    };
    for (const Case& c : cases) {
        Harness h(timers_tab());
        h.app().timers_tab.new_timer.label = c.label;
        h.app().timers_tab.new_timer.hours = c.h;
        h.app().timers_tab.new_timer.minutes = c.m;
        h.app().timers_tab.new_timer.seconds = c.s;
        // The operation is called directly, with 42 as the creation time to store. No frame runs
        // here, so the test looks at the request to save and not at a write.
        ASSERT_TRUE(ui::add_timer(h.app(), 42));
        EXPECT_EQ(h.app().timers.back().label, c.expected);
        EXPECT_EQ(h.app().timers.back().created_at, 42);
        EXPECT_TRUE(h.app().autosave.save_now);
    }
}

TEST(TimersView, CardButtonsStartPauseResetAndDeleteEachWriteInTheirFrame) {
    Harness h(timers_tab({make_timer(1, "Tea", TimerState::Idle, 120, 120)}));
    settle(h);
    h.click("Start");
    EXPECT_EQ(h.app().timers[0].state, TimerState::Running);
    // From here on the count goes up by exactly one per button, so a missing save and a doubled
    // one would both show.
    ASSERT_EQ(h.writes().size(), 1u);
    EXPECT_EQ(h.writes().back().timers[0].state, TimerState::Running);
    h.frame();
    EXPECT_TRUE(h.has("Pause"));
    EXPECT_FALSE(h.has("Start"));

    h.click("Pause");
    EXPECT_EQ(h.app().timers[0].state, TimerState::Paused);
    ASSERT_EQ(h.writes().size(), 2u);

    h.click("Reset");
    EXPECT_EQ(h.app().timers[0].state, TimerState::Idle);
    EXPECT_EQ(h.app().timers[0].remaining_secs, 120u);
    ASSERT_EQ(h.writes().size(), 3u);

    h.click("X");
    EXPECT_TRUE(h.app().timers.empty());
    ASSERT_EQ(h.writes().size(), 4u);
    EXPECT_TRUE(h.writes().back().timers.empty());
    h.frame();
    EXPECT_FALSE(h.has("X"));
    EXPECT_FALSE(h.has("Search timers")) << "nothing left to search";
}

TEST(TimersView, FinishedCardRestartsTheFullDurationAndResetSortsBehind) {
    Harness h(timers_tab({make_timer(1, "A", TimerState::Finished, 90, 0),
                          make_timer(2, "B", TimerState::Paused, 90, 40)}));
    run(h, 1);
    settle(h);
    // Running B first (Pause), finished A second (Start).
    ASSERT_TRUE(h.has("Pause"));
    // Running cards come before finished ones, although B is second in the stored list. B's button
    // reads Pause and A's reads Start, which tells the two cards apart.
    EXPECT_LT(h.item("Pause")->min.y, h.item("Start")->min.y);
    h.click("Start");
    EXPECT_EQ(h.app().timers[0].state, TimerState::Running);
    EXPECT_EQ(h.app().timers[0].remaining_secs, 90u) << "a finished timer runs its full duration again";
    // Both run now, in list order: A, then B. Resetting B sends it behind A.
    h.click("Reset", 1);
    // The second Reset drawn was B's, so the change must land in timers[1], with its remaining
    // time back at the full 90.
    EXPECT_EQ(h.app().timers[1].state, TimerState::Idle);
    EXPECT_EQ(h.app().timers[1].remaining_secs, 90u);
    h.frame();
    EXPECT_LT(h.item("Pause")->min.y, h.item("Start")->min.y) << "the idle card sorts last";
}

TEST(TimersView, SearchFoldsCaseAcrossUnicode) {
    Harness h(timers_tab({make_timer(1, "äpfel", TimerState::Paused), make_timer(2, "Birne", TimerState::Idle),
                          make_timer(3, "Tee", TimerState::Finished)}));
    run(h, 1);  // Birne runs: its card reads Pause
    settle(h);
    // A card has one X, so counting them counts the cards drawn. Other tests here use the same
    // measure.
    EXPECT_EQ(h.items().count("X"), 3u);
    h.click("Search timers");
    // The stored label begins with a small letter beyond ASCII, so folding only A to Z would find
    // nothing.
    h.type("ÄPFEL");
    h.frame();
    EXPECT_EQ(h.app().timers_tab.timer_search, "ÄPFEL");
    EXPECT_EQ(h.items().count("X"), 1u);
    EXPECT_FALSE(h.has("Pause")) << "Birne is filtered out";
}

TEST(TimersView, FilterButtonsNarrowTheListAndShowTheSelectedLook) {
    Harness h(timers_tab({make_timer(1, "äpfel", TimerState::Paused), make_timer(2, "Birne", TimerState::Idle),
                          make_timer(3, "Tee", TimerState::Finished)}));
    run(h, 1);
    settle(h);
    h.click("Active");
    EXPECT_EQ(h.app().timers_tab.timer_filter, model::TimerFilter::Active);
    h.frame();
    EXPECT_TRUE(h.item("Active")->selected);
    EXPECT_FALSE(h.item("All")->selected);
    // Active takes in the paused äpfel and the running Birne; only the finished Tee drops out.
    EXPECT_EQ(h.items().count("X"), 2u);
    h.click("Finished");
    h.frame();
    EXPECT_EQ(h.items().count("X"), 1u);
    EXPECT_TRUE(h.writes().empty()) << "search and filter are not persisted";

    h.app().timers_tab.timer_search = "zzz";
    h.frame();
    EXPECT_EQ(h.items().count("X"), 0u);
    EXPECT_TRUE(h.has("Search timers")) << "the controls stay to undo the search";
}

TEST(TimersView, CardButtonsHaveTheirSizesAndSitAtBothEdges) {
    Harness h(timers_tab({make_timer(1, "Tea", TimerState::Idle)}));
    h.frame();
    h.frame();
    const auto* reset = h.item("Reset");
    const auto* start = h.item("Start");
    const auto* x = h.item("X");
    ASSERT_TRUE(reset && start && x);
    EXPECT_FLOAT_EQ(reset->max.x - reset->min.x, 110.0f);
    EXPECT_FLOAT_EQ(reset->max.y - reset->min.y, 38.0f);
    EXPECT_FLOAT_EQ(start->max.x - start->min.x, 110.0f);
    EXPECT_FLOAT_EQ(start->min.y, reset->min.y);
    EXPECT_FLOAT_EQ(start->max.x, x->max.x) << "both at the card's right edge";
    // Card margin 14 inside the content frame (16) of a 420-point window.
    EXPECT_FLOAT_EQ(reset->min.x, 16.0f + 14.0f);
}

// At 900 x 500 one row of two cards fits the list: it has nothing to scroll.
TEST(TimersView, ARowThatFitsDoesNotScroll) {
    Harness h(timers_tab({make_timer(1, "Tea", TimerState::Idle), make_timer(2, "Eggs", TimerState::Idle)}),
              ImVec2(900.0f, 500.0f));
    for (int i = 0; i < 4; ++i) h.frame();
    const ImVec2 before = h.item("X")->min;
    // If the button reached below the clip edge, the list would have cause to scroll, and the
    // check that it stays put would be wrong.
    EXPECT_LE(h.item("Start")->max.y, h.item("Start")->clip_max.y) << "the card shows whole";
    h.scroll_at(h.item("X")->centre(), -5.0f);
    for (int i = 0; i < 4; ++i) h.frame();
    EXPECT_EQ(h.item("X")->min.y, before.y);
}

TEST(TimersView, LandscapeGridPutsThreeTimersInTwoRows) {
    Harness h(timers_tab({make_timer(1, "a", TimerState::Idle), make_timer(2, "b", TimerState::Idle),
                          make_timer(3, "c", TimerState::Idle)}),
              ImVec2(1400.0f, 1000.0f));
    h.frame();
    h.frame();
    // In drawing order X 0 and X 1 make up the first row and X 2 begins the second. The count is
    // asserted first because the lookups below are dereferenced.
    ASSERT_EQ(h.items().count("X"), 3u);
    EXPECT_FLOAT_EQ(h.item("X", 0)->min.y, h.item("X", 1)->min.y);
    EXPECT_GT(h.item("X", 2)->min.y, h.item("X", 0)->max.y);
    // The gap between the two cards is the extra 14 points plus the item spacing.
    EXPECT_LT(h.item("X", 0)->max.x + 24.0f, h.item("Reset", 1)->min.x + 0.01f);
    h.resize(ImVec2(420.0f, 820.0f));
    // Two frames let the cards be measured and placed for the new width before their positions are
    // compared.
    h.frame();
    h.frame();
    EXPECT_GT(h.item("X", 1)->min.y, h.item("X", 0)->max.y) << "portrait: one card per row";
}

TEST(TimersView, LongListsBuildOnlyTheVisibleRows) {
    std::vector<model::Timer> timers;
    for (std::uint64_t i = 0; i < 500; ++i) timers.push_back(make_timer(i + 1, "t" + std::to_string(i), TimerState::Idle));
    Harness h(timers_tab(std::move(timers)));
    h.frame();
    h.frame();
    const std::size_t built = h.items().count("X");
    EXPECT_GT(built, 0u);
    // A bound and not an exact count, because the number of rows in view depends on the layout. If
    // hidden rows were built too, this would be 500.
    EXPECT_LT(built, 10u);
    // The last card can still be reached and deleted by scrolling the list.
    h.scroll_at(h.item("X")->centre(), -100000.0f);
    for (int i = 0; i < 3; ++i) h.frame();
    // The index counts drawn cards, not stored timers. At the end of the list the last X drawn is
    // that of t499, so deleting it leaves t498 as the last timer.
    h.click("X", h.items().count("X") - 1);
    ASSERT_EQ(h.app().timers.size(), 499u);
    EXPECT_EQ(h.app().timers.back().label, "t498");
}

TEST(TimersView, OddStoredTimersAreShownWithoutHarm) {
    model::Timer over = make_timer(1, "", TimerState::Paused, 60, 5000);  // more left than total
    // A total of zero and an id already in use: a share of the total worked out without a check
    // would divide by zero, and a search by id alone would stop at the first timer.
    model::Timer none = make_timer(1, "same id", TimerState::Finished, 0, 0);
    model::Timer far = make_timer(2, "far", TimerState::Idle);
    // Taken as seconds since 1970, this lies in a year too large for the int that std::tm keeps it
    // in, so it cannot be turned into a calendar date.
    far.created_at = std::numeric_limits<std::int64_t>::max();
    Harness h(timers_tab({over, none, far}));
    settle(h);
    EXPECT_EQ(h.items().count("X"), 3u);
    h.click("Start", 0);
    EXPECT_EQ(h.app().timers[0].state, TimerState::Running);
    settle(h);
    // The second card is "same id", which shares id 1 with the one above it. Only the clicked
    // timer may go: removing by id alone would take the first one, or both.
    h.click("X", 1);
    ASSERT_EQ(h.app().timers.size(), 2u);
    EXPECT_EQ(h.app().timers[1].label, "far");
}

}  // namespace

namespace {

// The card whose label reads `label` (its texts are one control, "edit").
TEST(TimerEdit, ClickingACardOpensItsEditorAndSaveKeepsIdPlaceAndState) {
    Harness h(timers_tab({make_timer(1, "Tea", TimerState::Idle, 300, 300),
                          make_timer(2, "Eggs", TimerState::Paused, 600, 420),
                          make_timer(3, "Rice", TimerState::Idle, 900, 900)}));
    run(h, 1);
    settle(h);
    click_card_of(h, "Eggs");
    ASSERT_EQ(h.app().timers_tab.timer_editor, record::Editor::Edit);
    EXPECT_TRUE(h.has("Save"));
    EXPECT_FALSE(h.has("Add"));
    EXPECT_TRUE(h.has("Restart")) << "a timer that has run can start again";
    EXPECT_EQ(h.app().timers_tab.timer_draft.label, "Eggs");
    EXPECT_EQ(h.app().timers_tab.timer_draft.minutes, 10u);
    // The label field has the keyboard: the label is selected, typing replaces it.
    h.type("Soft eggs");
    const ImVec2 minutes = h.item("timer_m")->centre();
    h.click_at(ImVec2(minutes.x, minutes.y - 2.0f * 34.0f));  // 10 -> 8 minutes
    // Counted just before Save, so that writes from earlier steps cannot pass for the one checked
    // below.
    const std::size_t writes = h.writes().size();
    h.click("Save");
    EXPECT_EQ(h.app().timers_tab.timer_editor, record::Editor::None);
    ASSERT_EQ(h.app().timers.size(), 3u);
    const model::Timer& t = h.app().timers[1];
    EXPECT_EQ(t.id, 2u);
    EXPECT_EQ(t.label, "Soft eggs");
    EXPECT_EQ(t.total_secs, 480u);
    EXPECT_EQ(t.state, TimerState::Running) << "it keeps running";
    // The timer runs on through the frames of the edit, so a little under 420 is right. Had Save
    // started it afresh from the new total, this would be near 480 and fail.
    EXPECT_LE(t.remaining_secs, 420u);
    EXPECT_GT(t.remaining_secs, 400u);
    EXPECT_EQ(h.app().timers[0].label, "Tea");
    EXPECT_EQ(h.app().timers[2].label, "Rice");
    ASSERT_GT(h.writes().size(), writes) << "saved at once";
    EXPECT_EQ(h.writes().back().timers[1].label, "Soft eggs");

    // Restart: it runs again from its whole new total.
    h.frame();
    click_card_of(h, "Soft eggs");
    h.click("Restart");
    h.click("Save");
    // The full 480 proves that the restart took effect, since no more than 420 was left before.
    EXPECT_EQ(h.app().timers[1].remaining_secs, 480u);
    EXPECT_EQ(h.app().timers[1].state, TimerState::Running);

    // An idle timer has nothing to restart; Cancel changes nothing.
    h.frame();
    click_card_of(h, "Tea");
    EXPECT_FALSE(h.has("Restart"));
    h.click("Cancel");
    // Compares all fields at once, which works because make_timer gives both timers the same
    // creation time.
    EXPECT_EQ(h.app().timers[0], make_timer(1, "Tea", TimerState::Idle, 300, 300));
}

TEST(TimerEdit, TheNewTimerDraftSurvivesAnEdit) {
    Harness h(timers_tab({make_timer(1, "Tea", TimerState::Idle)}));
    // A new timer and an edited one have separate drafts, new_timer and timer_draft. Opening and
    // cancelling an edit must leave the first untouched.
    h.app().timers_tab.new_timer.label = "half typed";
    settle(h);
    click_card_of(h, "Tea");
    h.click("Cancel");
    h.frame();
    h.click("+");
    settle(h);
    EXPECT_TRUE(h.has("Add"));
    EXPECT_EQ(h.app().timers_tab.new_timer.label, "half typed");
}

TEST(TimerUndo, ADeleteShowsABarWhoseUndoBringsTheTimerBackAsItWas) {
    Harness h(timers_tab({make_timer(1, "Tea", TimerState::Idle), make_timer(2, "Eggs", TimerState::Paused, 600, 420),
                          make_timer(3, "Rice", TimerState::Idle)}));
    run(h, 1);
    settle(h);
    h.click("X", 0);  // Eggs runs, so its card comes first
    ASSERT_EQ(h.app().timers.size(), 2u);
    const std::size_t writes = h.writes().size();
    EXPECT_GE(writes, 1u) << "a delete is saved at once";
    h.frame();
    ASSERT_NE(h.items().find_text("\u201CEggs\u201D deleted"), nullptr) << "the bar names what Undo brings back";
    h.frame(3.0);
    h.click("Undo");
    ASSERT_EQ(h.app().timers.size(), 3u);
    // Index 1 is where Eggs stood in the stored list, not where its card was drawn, which was
    // first.
    const model::Timer& back = h.app().timers[1];
    EXPECT_EQ(back.id, 2u);
    EXPECT_EQ(back.label, "Eggs");
    EXPECT_EQ(back.state, TimerState::Running);
    // Still 420: the three seconds between the delete and the undo are not taken off, although the
    // timer was running.
    EXPECT_EQ(back.remaining_secs, 420u);
    ASSERT_GT(h.writes().size(), writes) << "the undo saves again";
    EXPECT_EQ(h.writes().back().timers.size(), 3u);
    h.frame();
    EXPECT_FALSE(h.has("Undo"));

    // The bar goes by itself after 6 seconds.
    h.click("X", 0);
    h.frame();
    EXPECT_TRUE(h.has("Undo"));
    h.frame(5.0);
    EXPECT_TRUE(h.has("Undo"));
    // 5.0 + 1.1 seconds go past the six, and the frame after that is drawn without the bar.
    h.frame(1.1);
    h.frame();
    EXPECT_FALSE(h.has("Undo"));
    // Once the bar has gone, the deleted timer stays deleted.
    EXPECT_EQ(h.app().timers.size(), 2u);
}

// A bar under the pointer stays past its six seconds: pressed just before they are up and let go
// just after, Undo still brings the timer back. Away from the pointer it goes soon after.
TEST(TimerUndo, TheBarWaitsWhileThePointerIsOnIt) {
    Harness h(timers_tab({make_timer(1, "Tea", TimerState::Idle), make_timer(2, "Eggs", TimerState::Idle)}));
    settle(h);
    h.click("X", 0);
    h.frame();
    ImGuiIO& io = ImGui::GetIO();
    // The mouse is set by hand because the press and the release have to fall on either side of
    // the moment when the bar's time is up.
    io.MousePos = h.item("Undo")->centre();
    h.frame();
    const double until = h.app().timers_tab.deleted_timer->until;
    // Stops 0.01 s before the end. The press comes there, and the 0.2 s frame then carries the
    // clock about 0.19 s past the end with the button still down.
    h.frame(until - h.platform().now - 0.01);
    io.MouseDown[0] = true;
    h.frame();
    h.frame(0.2);  // let go after the six seconds
    io.MouseDown[0] = false;
    h.frame();
    EXPECT_EQ(h.app().timers.size(), 2u) << "the press on Undo counted";

    h.click("X", 0);
    h.frame();
    io.MousePos = h.item("Undo")->centre();
    // Ten seconds go well past the six. After each of them a next frame must still be booked;
    // without one, nothing would redraw the window to take the bar away.
    for (int i = 0; i < 10; ++i) {
        h.frame(1.0);
        ASSERT_TRUE(h.platform().frame_at.has_value()) << "a frame comes when its time would be up";
    }
    EXPECT_TRUE(h.has("Undo")) << "still under the pointer";
    io.MousePos = ImVec2(10.0f, 10.0f);
    h.frame();
    // Once the pointer has left, the bar may stay for kUndoInUseSecs. The added 0.01 steps just
    // past that, and the frame after it is drawn without the bar.
    h.frame(lists::kUndoInUseSecs + 0.01);
    h.frame();
    EXPECT_FALSE(h.has("Undo"));
    EXPECT_EQ(h.app().timers.size(), 1u);
}

TEST(TimersView, TheSearchStaysAndTheListAloneScrolls) {
    std::vector<model::Timer> timers;
    for (std::uint64_t i = 0; i < 40; ++i) timers.push_back(make_timer(i + 1, "t" + std::to_string(i), TimerState::Idle));
    Harness h(timers_tab(std::move(timers)), ImVec2(900.0f, 500.0f));
    settle(h);
    // Positions are copied by value, because they are compared with those of later frames, in
    // which the items are laid out again.
    const ImVec2 search = h.item("Search timers")->min;
    const ImVec2 first = h.item("X")->min;
    h.scroll_at(h.item("X")->centre(), -5.0f);
    for (int i = 0; i < 10; ++i) h.frame();
    EXPECT_EQ(h.item("Search timers")->min.y, search.y) << "the search field stays in place";
    EXPECT_EQ(h.item("All")->min.y, h.item("All")->min.y);
    EXPECT_LT(h.item("X")->min.y, first.y) << "the cards scrolled";
    EXPECT_GE(h.items().count("X"), 2u) << "two cards side by side at 900 x 500";
}

TEST(TimerLabels, LongLabelsEndWithAnEllipsisAndShowWholeOnHover) {
    const std::string eighty = "Laundry with a label of eighty characters that runs into the border of the card";
    Harness h(timers_tab({make_timer(1, eighty, TimerState::Idle)}));
    settle(h);
    const auto* x = h.item("X");
    ASSERT_NE(x, nullptr);
    const kit::Recorder::Text* shown = nullptr;
    // The drawn text is cut short, so it is found by its first word and not by the whole label.
    for (const auto& t : h.items().texts()) {
        if (t.text.starts_with("Laundry")) shown = &t;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->text.ends_with("\u2026")) << shown->text;
    // Sizes are in bytes and the ellipsis takes three in UTF-8, so this holds only if at least
    // four characters were cut off.
    EXPECT_LT(shown->text.size(), eighty.size());
    EXPECT_LT(shown->max.x, x->min.x) << "the label ends before the delete button";
    ImGui::GetIO().MousePos = ImVec2(shown->min.x + 5.0f, (shown->min.y + shown->max.y) * 0.5f);
    h.frame();
    h.frame();
    ASSERT_FALSE(h.items().tooltips().empty());
    EXPECT_EQ(h.items().tooltips().back(), eighty);
    // The editor shows it whole.
    click_card_of(h, shown->text);
    EXPECT_EQ(h.app().timers_tab.timer_draft.label, eighty);
}

// A label a hand edit made 10 MB long: the card draws a line's worth of it, as cheaply as any.
TEST(TimerLabels, AHugeLabelDrawsNoMoreThanALinesWorth) {
    std::string huge;
    huge.reserve(10u << 20);
    while (huge.size() < (10u << 20)) huge += "Green tea with honey ";
    Harness h(timers_tab({make_timer(1, huge, TimerState::Idle), make_timer(2, "Eggs", TimerState::Idle)}));
    settle(h);
    const ImDrawData* data = ImGui::GetDrawData();
    ASSERT_NE(data, nullptr);
    // ImGui uses four vertices for a glyph, so 10 MB of plain ASCII drawn whole would ask for
    // about 42 million.
    EXPECT_LT(data->TotalVtxCount, 20000) << "no vertices reserved for millions of characters";
    for (const auto& t : h.items().texts()) EXPECT_LT(t.text.size(), 1000u);
    EXPECT_EQ(h.app().timers[0].label.size(), huge.size()) << "the stored label stays whole";
    // Edited, the field takes the first few thousand characters; saved untouched, the label stays whole.
    h.frame();
    // The card is reached by the caption of its text control, because the text drawn is only a
    // small part of the stored label.
    h.click("edit", 0);
    settle(h);
    EXPECT_EQ(h.app().timers_tab.timer_draft.label.size(), 4000u);
    h.click("Save");
    // The draft holds just 4000 characters, so storing it as it stands would cut the label. A
    // draft that was not touched must leave the stored label alone.
    EXPECT_EQ(h.app().timers[0].label.size(), huge.size());
}

TEST(TimerKeyboard, CtrlNTypesTheLabelAndAddFocusesTheNewCard) {
    std::vector<model::Timer> timers;
    for (std::uint64_t i = 0; i < 12; ++i) timers.push_back(make_timer(i + 1, "t" + std::to_string(i), TimerState::Idle));
    Harness h(timers_tab(std::move(timers)));
    settle(h);
    h.press(host::Key::N, {.ctrl = true});
    h.type("Tea");
    EXPECT_EQ(h.app().timers_tab.new_timer.label, "Tea") << "the label field has the keyboard at once";
    h.press_enter();
    settle(h);
    ASSERT_EQ(h.app().timers.size(), 13u);
    const auto* focused = h.items().focused();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->caption, "edit");
    const auto* label = h.items().find_text("Tea");
    ASSERT_NE(label, nullptr) << "the list scrolled to the new card, last of twelve";
    // Comparing the left and lower edges shows that the text lies inside the focused control. The
    // caption alone would not do, since other cards carry "edit" as well.
    EXPECT_TRUE(label->min.x >= focused->min.x && label->max.y <= focused->max.y) << "the focus is on the new card";

    // Saved from its editor, the second card takes the keyboard.
    const auto* second = h.items().find_text("t1");
    // t1 is near the top of the list, so finding it here would mean that the list had not moved to
    // the new card.
    ASSERT_EQ(second, nullptr) << "scrolled away";
    // A positive amount scrolls up, and 50 is enough to bring the top of the list back into view.
    h.scroll_at(focused->centre(), 50.0f);
    settle(h);
    second = h.items().find_text("t1");
    ASSERT_NE(second, nullptr);
    h.click_at(ImVec2(second->min.x + 2.0f, (second->min.y + second->max.y) * 0.5f));
    settle(h);
    ASSERT_EQ(h.app().timers_tab.timer_editor, record::Editor::Edit);
    // The label is selected when the editor opens, so typing would replace it. End drops the
    // selection and puts the cursor last, which makes the label t1b.
    h.press(ImGuiKey_End);
    h.type("b");
    h.frame(1.5);  // long enough after the click that opened the editor for the outline to show
    h.press_enter();
    settle(h);
    // Both are looked up again, because the frames since then have drawn the list anew with the
    // changed label.
    focused = h.items().focused();
    const auto* saved = h.items().find_text("t1b");
    ASSERT_TRUE(focused != nullptr && saved != nullptr);
    EXPECT_EQ(focused->caption, "edit");
    EXPECT_TRUE(saved->min.x >= focused->min.x && saved->max.y <= focused->max.y) << "the focus is on the saved card";
}

}  // namespace

namespace {

TEST(TimerLabels, TheLabelFieldTakesAtMostFourThousandCharacters) {
    Harness h(timers_tab());
    // Ten characters short of the limit: of the sixteen typed below, 0 to 9 fit and A to F are
    // dropped.
    h.app().timers_tab.new_timer.label = std::string(3990, 'a');
    h.frame();
    h.press(host::Key::N, {.ctrl = true});
    h.press(ImGuiKey_End);
    h.type("0123456789ABCDEF");
    EXPECT_EQ(h.app().timers_tab.new_timer.label.size(), 4000u);
    EXPECT_TRUE(h.app().timers_tab.new_timer.label.ends_with("a0123456789"));
    // A paste in the middle keeps what was there and takes what fits: nothing.
    h.press(ImGuiKey_Home);
    // The cursor stands at the start. A field that made room by cutting its end would lose the
    // digits, and one that took the text in would no longer begin with "aaa".
    h.clipboard = "pasted";
    h.press(ImGuiKey_V, {.ctrl = true});
    EXPECT_EQ(h.app().timers_tab.new_timer.label.size(), 4000u);
    EXPECT_TRUE(h.app().timers_tab.new_timer.label.starts_with("aaa"));
    EXPECT_TRUE(h.app().timers_tab.new_timer.label.ends_with("a0123456789"));
}

}  // namespace
