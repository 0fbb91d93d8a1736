// Where the clock tabs put their content, in absolute window coordinates at 420 × 820: spaces are
// exact, and the theme's item spacing separates items only.
#include <gtest/gtest.h>

#include "harness.h"
#include "ui/kit/color.h"

namespace {

using testing_support::Harness;

// Below the 64-point top bar and the content frame's 12-point margin.
constexpr float kContentTop = 64.0f + 12.0f;
constexpr float kItemSpacing = 10.0f;

settings::Settings on_tab(int tab) {
    settings::Settings s;
    s.active_tab = tab;
    return s;
}

TEST(ContentLayout, StopwatchTimeStartsATenthOfTheContentHeightDown) {
    Harness h(on_tab(3));
    h.frame();
    h.frame();
    const auto* time = h.items().find_text("00:00.00");
    ASSERT_NE(time, nullptr);
    const float content_height = 820.0f - 64.0f - 60.0f - 24.0f;
    EXPECT_FLOAT_EQ(time->min.y, kContentTop + 0.1f * content_height);
    EXPECT_FLOAT_EQ(time->max.y - time->min.y, 64.0f);
    // The button row follows the space of 28 and the spacing between two items.
    EXPECT_FLOAT_EQ(h.item("Start")->min.y, time->max.y + 28.0f + kItemSpacing);
}

TEST(ContentLayout, EmptyTimersTitleStandsBelowTheHiddenControlsAndTheirSpacing) {
    Harness h(on_tab(1));
    h.frame();
    h.frame();
    const auto* title = h.items().find_text("No timers yet");
    const auto* hint = h.items().find_text("Tap the + button to create one");
    ASSERT_TRUE(title && hint);
    EXPECT_FLOAT_EQ(title->min.y, kContentTop + 8.0f + 14.0f + 48.0f + kItemSpacing);
    EXPECT_FLOAT_EQ(hint->min.y, title->max.y + 6.0f + kItemSpacing);
    // Centred in the 388-point content width.
    EXPECT_FLOAT_EQ((title->min.x + title->max.x) * 0.5f, 210.0f);
}

TEST(ContentLayout, TimersSearchBoxStartsEightPointsDown) {
    Harness h(on_tab(1));
    h.app().timers_tab.timer_filter = model::TimerFilter::Idle;  // keeps the controls without timers
    h.frame();
    h.frame();
    const auto* search = h.item("Search timers");
    ASSERT_NE(search, nullptr);
    EXPECT_FLOAT_EQ(search->min.y, kContentTop + 8.0f);
    EXPECT_FLOAT_EQ(search->min.x, 16.0f);
    EXPECT_FLOAT_EQ(h.item("All")->min.y, search->max.y + 6.0f + kItemSpacing);
    const auto* title = h.items().find_text("No timers yet");
    ASSERT_NE(title, nullptr);
    EXPECT_FLOAT_EQ(title->min.y, h.item("All")->max.y + kItemSpacing + 14.0f + 48.0f);
}

TEST(ContentLayout, EmptyAlarmsTitleStandsEightFourteenAndFortyEightDown) {
    Harness h(on_tab(2));
    h.frame();
    h.frame();
    const auto* title = h.items().find_text("No alarms yet");
    ASSERT_NE(title, nullptr);
    EXPECT_FLOAT_EQ(title->min.y, kContentTop + 8.0f + 14.0f + 48.0f);
}

TEST(ContentLayout, FirstAlarmCardStartsEightAndFourteenDown) {
    settings::Settings s = on_tab(2);
    s.alarms.push_back({});
    Harness h(s);
    h.frame();
    h.frame();
    // The time opens the card's row, inside the card's 14-point margin.
    const auto* time = h.items().find_text("00:00");
    ASSERT_NE(time, nullptr);
    EXPECT_FLOAT_EQ(time->min.y, kContentTop + 8.0f + 14.0f + 14.0f);
    EXPECT_FLOAT_EQ(time->min.x, 16.0f + 14.0f);
}

// Whether this frame drew anything in the colour inside the rectangle.
bool drew_colour_in(ImU32 colour, ImVec2 min, ImVec2 max) {
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
            if (v.col == colour && v.pos.x >= min.x - 1 && v.pos.x <= max.x + 1 && v.pos.y >= min.y - 1 && v.pos.y <= max.y + 1) {
                return true;
            }
        }
    }
    return false;
}

TEST(TextField, BorderTakesTheAccentWhileHovered) {
    Harness h(on_tab(1));
    h.app().timers_tab.timer_filter = model::TimerFilter::Idle;
    h.frame();
    h.frame();
    const auto* search = h.item("Search timers");
    ASSERT_NE(search, nullptr);
    const ImU32 accent = ui::kit::rgb(ui::kit::palette::kAccent);
    ImGui::GetIO().MousePos = ImVec2(5.0f, 400.0f);
    h.frame();
    EXPECT_FALSE(drew_colour_in(accent, search->min, search->max));
    ImGui::GetIO().MousePos = search->centre();
    h.frame();
    h.frame();
    EXPECT_TRUE(drew_colour_in(accent, search->min, search->max));
}

}  // namespace
