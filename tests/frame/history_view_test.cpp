// The History window's content alone, in real ImGui frames: a dialog over an empty window, drawn
// from a summary the test makes.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "history/locale_time.h"
#include "history/summary.h"
#include "theme/visuals.h"
#include "ui/chrome/history_view.h"
#include "ui/kit/ui.h"

namespace {

namespace kit = ui::kit;
using pomodoro::Activity;
using testing_support::Harness;
using testing_support::HeadlessPlatform;

// Frames of a window that shows only the History dialog, with synthetic pointer and keys. By
// default the window is tall enough for the whole content to show without scrolling.
class HistoryWindow {
public:
    // The context borrows the font atlas that all harnesses share, so building a window costs no
    // atlas of its own and destroying the context leaves the fonts in place for the next test.
    explicit HistoryWindow(ImVec2 size = ImVec2(420.0f, 1400.0f)) : size_(size) {
        context_ = ImGui::CreateContext(&Harness::atlas());
        ImGui::SetCurrentContext(context_);
        ImGuiIO& io = ImGui::GetIO();
        // Without an ini file, ImGui neither reads nor saves window positions, so no test starts
        // from the layout another one left.
        io.IniFilename = nullptr;
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        // ImGui looks a key up as KeysDown[KeyMap[key]], and press() writes through the same map.
        // The indices only have to differ from each other. A key missing from this list is mapped
        // to -1, so add it here before a test presses it.
        for (const auto& [key, index] : {std::pair{ImGuiKey_Tab, 9}, {ImGuiKey_LeftArrow, 37},
                                         {ImGuiKey_RightArrow, 39}, {ImGuiKey_UpArrow, 38}, {ImGuiKey_DownArrow, 40},
                                         {ImGuiKey_Space, 32}, {ImGuiKey_Enter, 13}}) {
            io.KeyMap[key] = index;
        }
        io.FontDefault = Harness::fonts().get(kit::Family::Proportional, kit::kBodySize).font;
        theme::setup_visuals(ImGui::GetStyle());
    }
    ~HistoryWindow() { ImGui::DestroyContext(context_); }
    // A copy would destroy the same ImGui context a second time.
    HistoryWindow(const HistoryWindow&) = delete;
    HistoryWindow& operator=(const HistoryWindow&) = delete;

    history::Summary summary;
    history::ExportStatus exported;
    ui::HistoryView view;
    // Replaced by every frame, so a request can be read only until the next frame is drawn.
    ui::HistoryActions actions;
    bool open = true;
    HeadlessPlatform platform;
    kit::Recorder items;

    // Draws one frame from the current `summary` and `exported`; input has to be set before the
    // call. The platform's clock and ImGui's DeltaTime advance by the same sixtieth of a second.
    void frame() {
        ImGui::SetCurrentContext(context_);
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = size_;
        io.DeltaTime = 1.0f / 60.0f;
        platform.now += 1.0 / 60.0;
        items.clear();
        ImGui::NewFrame();
        {
            // The inner scope ends the dialog and then the Ui before ImGui::Render() closes the
            // frame. The background panel has a scope of its own, so it has ended before the
            // dialog begins.
            kit::Ui ui(Harness::fonts(), platform, &items);
            { auto back = ui.panel("##back", ImRect(ImVec2(0.0f, 0.0f), size_), kit::FrameStyle{}); }
            auto window = ui.dialog("History", &open);
            actions = ui::show_history(ui, summary, exported, view);
        }
        ImGui::Render();
        // Keys are let go only after the frame has seen them, so a key set before frame() is down
        // for exactly one frame. Mouse buttons are not reset here: click() releases its own.
        for (bool& key : io.KeysDown) key = false;
    }
    // A dialog that sizes itself to its content finds its place in a few frames.
    void settle() {
        for (int i = 0; i < 4; ++i) frame();
    }
    // The first frame takes in the new position; the second draws everything with the hover
    // already known.
    void point_at(ImVec2 pos) {
        ImGui::GetIO().MousePos = pos;
        frame();
        frame();
    }
    // Clicks the captioned item of the last frame; returns what the frame of the release asked.
    ui::HistoryActions click(std::string_view caption) {
        const kit::Recorder::Item* item = items.find(caption);
        // ASSERT_NE cannot be used in a function that returns a value, so a missing caption is
        // recorded as a failure and empty actions are returned.
        EXPECT_NE(item, nullptr) << caption;
        if (item == nullptr) return {};
        ImGuiIO& io = ImGui::GetIO();
        point_at(item->centre());
        io.MouseDown[0] = true;
        frame();
        io.MouseDown[0] = false;
        frame();
        return actions;
    }
    // One frame with the key down and one with it up. `actions` then holds the second frame's
    // answer, so a request made by the key itself has to be read after a single frame().
    void press(ImGuiKey key) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeysDown[io.KeyMap[key]] = true;
        frame();
        frame();
    }
    bool shows(std::string_view text) const { return items.find_text(text) != nullptr; }
    std::string focused() const { return items.focused() != nullptr ? items.focused()->caption : std::string(); }

private:
    ImGuiContext* context_ = nullptr;
    ImVec2 size_;
};

// Counted in days from 1970-01-01.
constexpr history::Day kWednesday = 20096;  // 2025-01-08

// The day, week and map totals are set separately, and nothing here adds one up from another.
// Today is 1800 + 5400 = 7200 s (2 h), the week 7200 + 3000 = 10200 s (2 h 50 min), and the map's
// two days also come to 10200 s.
history::Summary sample_summary() {
    history::Sums sums;
    sums.today = kWednesday;
    sums.week_first = kWednesday - 2;
    // Eleven whole weeks before this week's Monday, so the map's first day is a Monday too (20017,
    // 2024-10-21) and today has index 79.
    sums.map_first = sums.week_first - 77;
    sums.today_secs[pomodoro::index(Activity::Work)] = 1800;
    sums.today_secs[pomodoro::index(Activity::DeepWork)] = 5400;
    sums.week_secs = sums.today_secs;
    // Added after the copy, so Reading has time in the week but none today.
    sums.week_secs[pomodoro::index(Activity::Reading)] = 3000;
    const auto today = static_cast<std::size_t>(sums.today - sums.map_first);
    sums.map_secs[today] = 7200;
    sums.map_secs[today - 8] = 3000;  // a Tuesday, the week before
    sums.streak_days = 5;
    // The "C" locale fixes the names and order of dates, so the tests can expect "Wed 01/08/25" on
    // any machine.
    return history::summarise(sums, history::LocaleTime("C"));
}

// Where the calendar day `index` is drawn, from the calendar's rectangle: 12 columns of weeks,
// 7 rows of days, the newest week at the right edge.
ImVec2 day_centre(const kit::Recorder::Item& map, int index) {
    // Seven cells with six gaps of 3 between them fill the height, so adding one more gap gives
    // seven equal steps. A height of 116 gives a step of 17 and a cell of 14. Index 79 is then
    // column 11, row 2: 7 left of the right edge and 41 below the top.
    const float step = (map.max.y - map.min.y + 3.0f) / 7.0f;
    const float cell = step - 3.0f;
    const int column = index / 7;
    const int row = index % 7;
    return {map.max.x - static_cast<float>(11 - column) * step - cell * 0.5f,
            map.min.y + static_cast<float>(row) * step + cell * 0.5f};
}

TEST(HistoryView, TotalsBarsAndStreakComeFromTheSummary) {
    HistoryWindow w;
    w.summary = sample_summary();
    w.settle();
    EXPECT_TRUE(w.shows("2 h focused today"));
    EXPECT_TRUE(w.shows("2 h 50 min focused this week"));
    EXPECT_TRUE(w.shows("5 days in a row"));
    // Today's bars name their activities in activity order, each with its time.
    const kit::Recorder::Text* work = w.items.find_text("Work");
    const kit::Recorder::Text* deep = w.items.find_text("Deep work");
    ASSERT_NE(work, nullptr);
    ASSERT_NE(deep, nullptr);
    EXPECT_LT(work->min.y, deep->min.y);
    EXPECT_TRUE(w.shows("30 min"));
    EXPECT_TRUE(w.shows("1 h 30 min"));
    EXPECT_TRUE(w.shows("Reading")) << "this week's bars";
    EXPECT_TRUE(w.shows("2 h 50 min in the last 12 weeks"));
    ASSERT_TRUE(w.items.find("Export CSV"));
    EXPECT_TRUE(w.items.find("Export CSV")->enabled);
    EXPECT_TRUE(w.open);
}

TEST(HistoryView, PointerOnADayShowsItsTotal) {
    HistoryWindow w;
    w.summary = sample_summary();
    w.settle();
    const kit::Recorder::Item* map = w.items.find("Calendar");
    ASSERT_NE(map, nullptr);
    const int today = w.summary.today_index;
    w.point_at(day_centre(*map, today));
    EXPECT_TRUE(w.shows("Wed 01/08/25: 2 h"));
    w.point_at(day_centre(*map, today - 8));
    EXPECT_TRUE(w.shows("Tue 12/31/24: 50 min"));
    w.point_at(day_centre(*map, 0));
    EXPECT_TRUE(w.shows("Mon 10/21/24: 0 min"));
    // Days after today have no total; away from the map the line sums up the span.
    w.point_at(day_centre(*map, today + 1));
    EXPECT_TRUE(w.shows("2 h 50 min in the last 12 weeks"));
    w.point_at(ImVec2(2.0f, 2.0f));
    EXPECT_TRUE(w.shows("2 h 50 min in the last 12 weeks"));
}

TEST(HistoryView, KeyboardReachesTheCalendarItsDaysAndTheExportInTheSmallestWindow) {
    HistoryWindow w(ImVec2(360.0f, 600.0f));
    w.summary = sample_summary();
    w.settle();
    w.press(ImGuiKey_Tab);
    EXPECT_EQ(w.focused(), "Calendar");
    EXPECT_TRUE(w.shows("Wed 01/08/25: 2 h")) << "the calendar starts at today";
    w.press(ImGuiKey_LeftArrow);
    EXPECT_TRUE(w.shows("Wed 01/01/25: 0 min")) << "Left goes back a week";
    w.press(ImGuiKey_DownArrow);
    EXPECT_TRUE(w.shows("Thu 01/02/25: 0 min")) << "Down goes to the next day";
    // From Thursday (index 73) a week forward would be 80, one past today's 79, so the selection
    // stops at today and the second press leaves it there.
    w.press(ImGuiKey_RightArrow);
    w.press(ImGuiKey_RightArrow);
    EXPECT_TRUE(w.shows("Wed 01/08/25: 2 h")) << "never past today";
    w.press(ImGuiKey_Tab);
    EXPECT_EQ(w.focused(), "Export CSV");
    // The content scrolls to show the focused button.
    const kit::Recorder::Item* button = w.items.find("Export CSV");
    ASSERT_NE(button, nullptr);
    EXPECT_LE(button->max.y, 600.0f);
    ImGuiIO& io = ImGui::GetIO();
    // Set by hand because press() would draw a second frame and replace the actions that carry the
    // request. The later frame() shows the key released before Tab is pressed.
    io.KeysDown[io.KeyMap[ImGuiKey_Enter]] = true;
    w.frame();
    EXPECT_TRUE(w.actions.export_csv);
    w.frame();
    w.press(ImGuiKey_Tab);
    EXPECT_EQ(w.focused(), "Close");
}

// The export's line takes the button's place under the part that scrolls, in view in the
// smallest window; a long path is cut in its middle, the file's name whole.
TEST(HistoryView, ExportShowsWhereItWentInPlaceOfTheButton) {
    HistoryWindow w(ImVec2(360.0f, 600.0f));
    w.summary = sample_summary();
    w.settle();
    const kit::Recorder::Item* button = w.items.find("Export CSV");
    ASSERT_NE(button, nullptr);
    // Kept as a number to compare with the line that later stands in the button's place.
    const float place = button->min.y;
    EXPECT_LE(button->max.y, 600.0f) << "in view without scrolling";
    EXPECT_TRUE(w.click("Export CSV").export_csv);
    w.frame();
    EXPECT_FALSE(w.actions.export_csv) << "one request per click";

    // The test plays the exporter by setting the status itself; no file is written.
    w.exported.state = history::ExportStatus::State::Writing;
    w.frame();
    EXPECT_FALSE(w.items.find("Export CSV")) << "one export at a time";
    EXPECT_TRUE(w.shows("Writing the file\u2026"));

    const std::string path = "/home/ana/Documents/Exports/Vesperly/focus history/vesperly-history-2025-01-08.csv";
    // The second value is the text to show, here the path and below the reason for a failure; the
    // third is the address that "Open folder" opens.
    w.exported = {history::ExportStatus::State::Written, path, "file:///home/ana/Documents/Exports/Vesperly/focus%20history"};
    w.settle();
    EXPECT_FALSE(w.items.find("Export CSV"));
    const auto* saved = w.items.find_text("Saved to");
    ASSERT_NE(saved, nullptr);
    EXPECT_NEAR(saved->min.y, place, 16.0f) << "where the button was";
    const kit::Recorder::Text* line = nullptr;
    for (const auto& t : w.items.texts()) {
        // Looked up by its ending, since the shortened line no longer equals the whole path.
        if (t.text.ends_with("/vesperly-history-2025-01-08.csv")) line = &t;
    }
    ASSERT_NE(line, nullptr) << "the file's name whole";
    EXPECT_TRUE(line->text.starts_with("/home/")) << line->text;
    EXPECT_NE(line->text.find("\u2026"), std::string::npos) << "cut in the middle: " << line->text;
    EXPECT_LE(line->max.y, 600.0f);
    w.click("Open folder");
    ASSERT_EQ(w.platform.opened.size(), 1u);
    EXPECT_EQ(w.platform.opened[0], "file:///home/ana/Documents/Exports/Vesperly/focus%20history");

    w.exported = {history::ExportStatus::State::Failed, "The documents folder is full.", ""};
    w.settle();
    EXPECT_TRUE(w.shows("The documents folder is full."));
    EXPECT_TRUE(w.items.find("Export CSV")->enabled) << "a failed export can be tried again";
}

TEST(HistoryView, HistoryOffSaysSoAndOffersNoExport) {
    HistoryWindow w(ImVec2(360.0f, 600.0f));
    // Only the state is set. With history off the button is still drawn but disabled, unlike
    // during an export, when it is gone.
    w.summary.state = history::Summary::State::Off;
    w.settle();
    EXPECT_TRUE(w.shows("History is off for this run."));
    EXPECT_FALSE(w.items.find("Calendar"));
    EXPECT_FALSE(w.items.find("Export CSV")->enabled);
}

}  // namespace
