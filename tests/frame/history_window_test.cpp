// The focus history in the whole program: the phases the cycle ends reach history.sqlite, and the
// History window opened from the top bar shows them, asking the history's thread for a summary
// only when it opens, a phase is kept or the day changes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/clock_step.h"
#include "harness.h"
#include "history/history.h"
#include "history/store.h"

namespace {

namespace fs = std::filesystem;
using history::Outcome;
using pomodoro::Activity;
using pomodoro::Phase;
using pomodoro::PomodoroState;
using testing_support::Harness;
using testing_support::run_for;
using testing_support::tap;

// A scratch folder with the history file of one test, and a count of the history's "ready" calls
// (each one a wake-up of the program's loop).
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "vesperly-history-window-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    fs::path file() const { return dir_ / "history.sqlite"; }
    fs::path folder() const { return dir_; }

    std::unique_ptr<history::History> history() {
        return std::make_unique<history::History>(
            history::History::Options{file(), dir_, "C", [this] { wake_ups.fetch_add(1); }});
    }

    // Every row of the file, oldest first.
    std::vector<history::PhaseRow> rows() const {
        std::vector<history::PhaseRow> all;
        history::Opened opened = history::open_store(file());
        if (opened.store) opened.store->each_row([&](const history::PhaseRow& r) { all.push_back(r); });
        return all;
    }

    std::atomic<int> wake_ups{0};

private:
    fs::path dir_;
};

// A cycle of `activity` whose work phase runs with `left` seconds to go.
settings::Settings running(Activity activity, std::uint32_t left) {
    settings::Settings s;
    s.pomodoro.activity = activity;
    s.pomodoro.state = PomodoroState::Running;
    s.pomodoro.remaining_secs = left;
    return s;
}

// Runs frames until `done`, giving the history's thread time between them.
template <class Done>
bool frames_until(Harness& h, Done done) {
    for (int i = 0; i < 2000; ++i) {
        h.frame();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Waits for what the history's thread is doing, without a frame.
void let_the_history_work() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }

TEST(HistoryWindow, AFinishedPhaseShowsInTodaysBarForItsActivity) {
    Scratch scratch;
    Harness h(running(Activity::Reading, 3));
    h.app().services.history = scratch.history();
    run_for(h, 4);
    ASSERT_EQ(h.app().pomodoro.phase, Phase::ShortBreak) << "the work phase ran out";
    h.frame();
    h.click("History");
    ASSERT_TRUE(frames_until(h, [&] { return h.items().find_text("50 min focused today") != nullptr; }));

    // Under "Today", before "This week": the Reading bar with the phase's 50 minutes (the first
    // "Reading" is the Pomodoro tab's header, behind the window).
    const auto* today = h.items().find_text("Today");
    const auto* week = h.items().find_text("This week");
    const auto* reading = h.items().find_text("Reading", 1);
    const auto* time = h.items().find_text("50 min");
    ASSERT_TRUE(today && week && reading && time);
    EXPECT_GT(reading->min.y, today->max.y);
    EXPECT_LT(reading->max.y, week->min.y);
    EXPECT_NEAR((time->min.y + time->max.y) * 0.5f, (reading->min.y + reading->max.y) * 0.5f, 1.0f)
        << "the time stands on the bar's line";
    EXPECT_GT(time->min.x, reading->max.x);
    EXPECT_EQ(h.items().find_text("Work"), nullptr) << "no bar for an activity without focused time";
}

// Skip, Reset, a change of activity in the switcher and in the settings window's chain: each
// ends the phase under way, which is kept when it ran for a minute (pauses not counted).
TEST(HistoryWindow, SkipResetAndAChangeOfActivityKeepThePhaseTheyEnd) {
    Scratch scratch;
    settings::Settings s;
    s.pomodoro_chain = {Activity::Work, Activity::Reading, Activity::Study};
    Harness h(s);
    h.app().services.history = scratch.history();
    h.frame();

    tap(h, "Start");
    run_for(h, 100);
    tap(h, "Pause");
    run_for(h, 30);  // paused: not counted
    tap(h, "Start");
    run_for(h, 20);
    tap(h, "Skip");  // the work phase, 120 s
    tap(h, "Start");
    run_for(h, 90);
    tap(h, "Reset");  // the short break, 90 s
    tap(h, "Start");
    run_for(h, 30);
    tap(h, "Skip");  // the work phase after the reset, 30 s: too short to keep
    tap(h, "Start");
    run_for(h, 70);
    tap(h, "\u203A");  // Reading instead of Work, in the short break: 70 s
    tap(h, "Start");
    run_for(h, 65);
    h.resize(ImVec2(420.0f, 2300.0f));  // the settings window's chain without scrolling
    tap(h, "Settings");
    for (int i = 0; i < 4; ++i) h.frame();  // the window finds its place
    tap(h, "X", 1);  // Reading leaves the chain: Work again, Reading's phase (65 s) ends
    h.frame();
    EXPECT_EQ(h.app().pomodoro.activity, Activity::Work);

    h.app().services.history.reset();  // writes what is queued, then stops
    const std::vector<history::PhaseRow> rows = scratch.rows();
    struct Expected {
        Activity activity;
        Phase phase;
        std::uint32_t ran_secs;
        Outcome outcome;
    };
    const std::vector<Expected> expected = {
        {Activity::Work, Phase::Work, 120, Outcome::Skipped},
        {Activity::Work, Phase::ShortBreak, 90, Outcome::Skipped},
        {Activity::Work, Phase::ShortBreak, 70, Outcome::Skipped},
        {Activity::Reading, Phase::Work, 65, Outcome::Skipped},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].activity, expected[i].activity);
        EXPECT_EQ(rows[i].phase, expected[i].phase);
        EXPECT_EQ(rows[i].ran_secs, expected[i].ran_secs);
        EXPECT_EQ(rows[i].outcome, expected[i].outcome);
        EXPECT_EQ(rows[i].local_date, "2025-01-06");
    }
    EXPECT_EQ(rows[0].ended - rows[0].started, 150) << "from the first start to the skip, the pause included";
}

// The window asks for a summary when it opens, after a phase is kept while it is open and when the
// local day changes; never merely because a frame is drawn. Closed, it costs no wake-up.
TEST(HistoryWindow, AsksForASummaryOnlyWhenSomethingChanged) {
    Scratch scratch;
    Harness h(running(Activity::Work, 100));
    h.app().services.history = scratch.history();
    h.frame();
    h.click("History");
    ASSERT_TRUE(frames_until(h, [&] { return h.items().find_text("0 min focused today") != nullptr; }));
    for (int i = 0; i < 300; ++i) h.frame();  // at rest
    let_the_history_work();
    EXPECT_EQ(scratch.wake_ups.load(), 1) << "one summary for the opening";

    run_for(h, 100);  // the work phase runs out while the window is open
    ASSERT_TRUE(frames_until(h, [&] { return h.items().find_text("25 min focused today") != nullptr; }));
    let_the_history_work();
    EXPECT_EQ(scratch.wake_ups.load(), 2);

    h.platform().wall_epoch += 86400;  // the next day
    ASSERT_TRUE(frames_until(h, [&] { return h.items().find_text("0 min focused today") != nullptr; }));
    let_the_history_work();
    EXPECT_EQ(scratch.wake_ups.load(), 3);

    // Closed, the window asks for nothing, not even when a phase is kept; opened again, once.
    h.press(host::Key::Escape);
    ASSERT_EQ(h.app().open_dialog, record::kNoDialog);
    h.app().services.history->refresh(h.platform().wall_time());  // as a summary still on its way at the close
    h.click("Skip");  // the break, never started: nothing to keep
    h.click("Start");
    run_for(h, 1500);  // a work phase runs out
    let_the_history_work();
    EXPECT_EQ(scratch.wake_ups.load(), 3);
    h.click("History");
    ASSERT_TRUE(frames_until(h, [&] { return h.items().find_text("25 min focused today") != nullptr; }));
    let_the_history_work();
    EXPECT_EQ(scratch.wake_ups.load(), 4);

    // On another tab the window is hidden; back on the Pomodoro tab it opens again.
    h.click("Timers");
    h.click("Pomodoro");
    ASSERT_TRUE(frames_until(h, [&] { return scratch.wake_ups.load() == 5; }));
}

TEST(HistoryWindow, ExportCsvWritesTheFileForTheDayAndShowsWhere) {
    Scratch scratch;
    Harness h(running(Activity::Study, 2), ImVec2(420.0f, 1400.0f));  // the export without scrolling
    h.app().services.history = scratch.history();
    run_for(h, 3);
    h.click("History");
    ASSERT_TRUE(frames_until(h, [&] { return h.items().find_text("50 min focused today") != nullptr; }));
    for (int i = 0; i < 4; ++i) h.frame();  // the window takes its size and place
    h.click("Export CSV");
    ASSERT_TRUE(frames_until(h, [&] { return h.items().find_text("Saved to") != nullptr; }));
    const fs::path written = scratch.folder() / "vesperly-history-2025-01-06.csv";
    ASSERT_TRUE(fs::exists(written));
    EXPECT_GT(fs::file_size(written), 0u);
}

TEST(HistoryWindow, WithoutAHistoryTheWindowSaysItIsOff) {
    Harness h;  // as a run without a settings path: no history
    h.frame();
    h.click("History");
    h.frame();
    EXPECT_TRUE(h.items().find_text("History is off for this run."));
    EXPECT_FALSE(h.item("Export CSV")->enabled);
    h.click("Start");
    run_for(h, 1500);  // a phase ends with nowhere to keep it
    EXPECT_EQ(h.app().pomodoro.phase, Phase::ShortBreak);
}

class QuietDesktop final : public host::Desktop {
public:
    void notify(const host::Notice&) override {}
    void request_attention() override {}
};

// The clock step alone, as it runs while the program has no window: the phases that run out are
// kept all the same, and nothing wakes the loop for them.
TEST(HistoryWindow, PhasesAreKeptWithoutAWindow) {
    ASSERT_EQ(ImGui::GetCurrentContext(), nullptr);
    Scratch scratch;
    settings::Settings s = running(Activity::DeepWork, 5400);
    s.pomodoro_autostart = true;
    record::VesperlyApp app(s, {}, std::make_unique<testing_support::RecordingOutputs>());
    app.services.history = scratch.history();
    QuietDesktop desktop;
    const std::int64_t start = 1736164800;
    for (std::int64_t t = 1; t <= 5400 + 900 + 10; ++t) {
        program::clock_step(app, desktop, static_cast<double>(t), clocks::local_wall_time(start + t));
    }
    app.services.history.reset();
    const std::vector<history::PhaseRow> rows = scratch.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].phase, Phase::Work);
    EXPECT_EQ(rows[0].ran_secs, 5400u);
    EXPECT_EQ(rows[0].outcome, Outcome::RanOut);
    EXPECT_EQ(rows[1].phase, Phase::ShortBreak);
    EXPECT_EQ(rows[1].started, rows[0].ended) << "the break started itself when the work ran out";
    EXPECT_EQ(rows[1].ran_secs, 900u);
    EXPECT_EQ(scratch.wake_ups.load(), 0);
}

}  // namespace
