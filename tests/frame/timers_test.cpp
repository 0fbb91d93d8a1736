#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "harness.h"
#include "model/timer.h"
#include "ui/timers.h"

namespace {

using testing_support::Harness;
using model::TimerState;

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

void open_editor(Harness& h) {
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
    h.app().timer_filter = model::TimerFilter::Idle;
    h.frame();
    EXPECT_TRUE(h.has("Search timers"));
    EXPECT_TRUE(h.item("Idle")->selected);
    EXPECT_FALSE(h.item("All")->selected);
    h.app().timer_filter = model::TimerFilter::All;
    h.app().timer_search = " \t ";
    h.frame();
    EXPECT_FALSE(h.has("Search timers")) << "white space alone is no search";
    h.app().timer_search = "x";
    h.frame();
    EXPECT_TRUE(h.has("Search timers"));
}

TEST(TimersView, CreateWithWheelsAndAddWritesAtOnceAndResetsTheEditor) {
    Harness h(timers_tab());
    open_editor(h);
    ASSERT_EQ(h.app().open_dialog, record::kNewTimerDialog);
    ASSERT_TRUE(h.has("timer_s"));
    const ImVec2 minutes = h.item("timer_m")->centre();
    h.click_at(ImVec2(minutes.x, minutes.y + 34.0f));  // 5 -> 6
    const ImVec2 seconds = h.item("timer_s")->centre();
    h.click_at(ImVec2(seconds.x, seconds.y - 34.0f));  // 0 -> 59
    h.click("Add");
    EXPECT_EQ(h.app().open_dialog, record::kNoDialog);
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
    EXPECT_EQ(h.app().new_timer_hours, 0u);
    EXPECT_EQ(h.app().new_timer_minutes, 5u);
    EXPECT_EQ(h.app().new_timer_seconds, 0u);
}

TEST(TimersView, EnterInTheLabelFieldAddsAndCloses) {
    Harness h(timers_tab());
    open_editor(h);
    h.click("Label (optional)");
    h.type("  Green tea ");
    h.press_enter();
    EXPECT_EQ(h.app().open_dialog, record::kNoDialog);
    ASSERT_EQ(h.app().timers.size(), 1u);
    EXPECT_EQ(h.app().timers[0].label, "Green tea") << "trimmed";
    EXPECT_EQ(h.app().timers[0].total_secs, 300u);
    EXPECT_TRUE(h.app().new_timer_label.empty());
}

TEST(TimersView, ZeroDurationCreatesNothingAndKeepsTheLabel) {
    Harness h(timers_tab());
    h.app().new_timer_minutes = 0;
    h.app().new_timer_label = "nothing";
    open_editor(h);
    h.click("Add");
    EXPECT_EQ(h.app().open_dialog, record::kNoDialog) << "Add still closes";
    EXPECT_TRUE(h.app().timers.empty());
    EXPECT_EQ(h.app().new_timer_label, "nothing");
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
        h.app().new_timer_label = c.label;
        h.app().new_timer_hours = c.h;
        h.app().new_timer_minutes = c.m;
        h.app().new_timer_seconds = c.s;
        ASSERT_TRUE(ui::add_timer(h.app(), 42));
        EXPECT_EQ(h.app().timers.back().label, c.expected);
        EXPECT_EQ(h.app().timers.back().created_at, 42);
        EXPECT_TRUE(h.app().save_now);
    }
}

TEST(TimersView, CardButtonsStartPauseResetAndDeleteEachWriteInTheirFrame) {
    Harness h(timers_tab({make_timer(1, "Tea", TimerState::Idle, 120, 120)}));
    settle(h);
    h.click("Start");
    EXPECT_EQ(h.app().timers[0].state, TimerState::Running);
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
    EXPECT_LT(h.item("Pause")->min.y, h.item("Start")->min.y);
    h.click("Start");
    EXPECT_EQ(h.app().timers[0].state, TimerState::Running);
    EXPECT_EQ(h.app().timers[0].remaining_secs, 90u) << "a finished timer runs its full duration again";
    // Both run now, in list order: A, then B. Resetting B sends it behind A.
    h.click("Reset", 1);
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
    EXPECT_EQ(h.items().count("X"), 3u);
    h.click("Search timers");
    h.type("ÄPFEL");
    h.frame();
    EXPECT_EQ(h.app().timer_search, "ÄPFEL");
    EXPECT_EQ(h.items().count("X"), 1u);
    EXPECT_FALSE(h.has("Pause")) << "Birne is filtered out";
}

TEST(TimersView, FilterButtonsNarrowTheListAndShowTheSelectedLook) {
    Harness h(timers_tab({make_timer(1, "äpfel", TimerState::Paused), make_timer(2, "Birne", TimerState::Idle),
                          make_timer(3, "Tee", TimerState::Finished)}));
    run(h, 1);
    settle(h);
    h.click("Active");
    EXPECT_EQ(h.app().timer_filter, model::TimerFilter::Active);
    h.frame();
    EXPECT_TRUE(h.item("Active")->selected);
    EXPECT_FALSE(h.item("All")->selected);
    EXPECT_EQ(h.items().count("X"), 2u);
    h.click("Finished");
    h.frame();
    EXPECT_EQ(h.items().count("X"), 1u);
    EXPECT_TRUE(h.writes().empty()) << "search and filter are not persisted";

    h.app().timer_search = "zzz";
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
    EXPECT_GE(h.app().timer_row_height, 248.0f);
}

TEST(TimersView, LandscapeGridPutsThreeTimersInTwoRows) {
    Harness h(timers_tab({make_timer(1, "a", TimerState::Idle), make_timer(2, "b", TimerState::Idle),
                          make_timer(3, "c", TimerState::Idle)}),
              ImVec2(1400.0f, 1000.0f));
    h.frame();
    h.frame();
    ASSERT_EQ(h.items().count("X"), 3u);
    EXPECT_FLOAT_EQ(h.item("X", 0)->min.y, h.item("X", 1)->min.y);
    EXPECT_GT(h.item("X", 2)->min.y, h.item("X", 0)->max.y);
    // The gap between the two cards is the extra 14 points plus the item spacing.
    EXPECT_LT(h.item("X", 0)->max.x + 24.0f, h.item("Reset", 1)->min.x + 0.01f);
    h.resize(ImVec2(420.0f, 820.0f));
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
    EXPECT_LT(built, 10u);
    // The last card can still be reached and deleted by scrolling the list.
    h.scroll_at(h.item("X")->centre(), -100000.0f);
    for (int i = 0; i < 3; ++i) h.frame();
    h.click("X", h.items().count("X") - 1);
    ASSERT_EQ(h.app().timers.size(), 499u);
    EXPECT_EQ(h.app().timers.back().label, "t498");
}

TEST(TimersView, OddStoredTimersAreShownWithoutHarm) {
    model::Timer over = make_timer(1, "", TimerState::Paused, 60, 5000);  // more left than total
    model::Timer none = make_timer(1, "same id", TimerState::Finished, 0, 0);
    model::Timer far = make_timer(2, "far", TimerState::Idle);
    far.created_at = std::numeric_limits<std::int64_t>::max();
    Harness h(timers_tab({over, none, far}));
    settle(h);
    EXPECT_EQ(h.items().count("X"), 3u);
    h.click("Start", 0);
    EXPECT_EQ(h.app().timers[0].state, TimerState::Running);
    settle(h);
    h.click("X", 1);
    ASSERT_EQ(h.app().timers.size(), 2u);
    EXPECT_EQ(h.app().timers[1].label, "far");
}

}  // namespace
