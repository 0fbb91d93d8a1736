/*
 * Steps the record's clocks with no window and checks everything that comes out of them. Each
 * simulated second calls clock_step and then autosave, in that order, so a timer that finishes is
 * saved in the same step. Saved documents, sounds and notices all go to recorders that are read
 * after the loop.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/clock_step.h"
#include "clocks/wall_time.h"
#include "host/desktop.h"
#include "record/record.h"
#include "recording_outputs.h"

namespace {

class RecordingDesktop final : public host::Desktop {
public:
    std::vector<std::string> summaries;
    int attention_requests = 0;
    void notify(const host::Notice& notice) override { summaries.push_back(notice.summary); }
    void request_attention() override { ++attention_requests; }
};

// The clocks go on without a window: no GUI context, no layout, only the record, the input time,
// the wall clock and the desktop.
TEST(ClockStep, RunsTheClocksAlertsAndAutosaveWithoutAnyGuiContext) {
    ASSERT_EQ(ImGui::GetCurrentContext(), nullptr);
    settings::Settings s;
    s.timers.push_back({1, "Tea", 10, 3, model::TimerState::Paused, 0, ""});
    s.pomodoro.state = pomodoro::PomodoroState::Running;
    s.pomodoro.remaining_secs = 100;
    std::vector<settings::Settings> writes;
    auto outputs = std::make_unique<testing_support::RecordingOutputs>();
    // Taken before the move: the app then owns the outputs, and this reference stays valid as long
    // as the app lives.
    testing_support::RecordingOutputs& sound = *outputs;
    record::VesperlyApp app(s, [&](const settings::Settings& w) { writes.push_back(w); }, std::move(outputs));
    app.timers[0].state = model::TimerState::Running;
    RecordingDesktop desktop;

    const clocks::WallTime wall = clocks::local_wall_time(1736164800);
    // Four steps span three seconds, since the first only sets the starting time. The pomodoro
    // goes from 100 to 97 and the 3 s timer ends on the last step. The wall time stays fixed, so
    // the countdowns must follow `now`.
    for (double now = 1.0; now <= 4.0; now += 1.0) {
        program::clock_step(app, desktop, now, wall);
        program::autosave(app, now);
    }
    EXPECT_EQ(app.timers[0].state, model::TimerState::Finished);
    EXPECT_EQ(app.pomodoro.remaining_secs, 97u);
    EXPECT_EQ(desktop.summaries, (std::vector<std::string>{"Timer finished: Tea"}));
    // The last step is at 4 s, inside the 5 s spacing, so only an immediate save explains a write.
    ASSERT_EQ(writes.size(), 1u) << "the finished timer is written at once";
    EXPECT_EQ(writes[0].timers[0].state, model::TimerState::Finished);
    EXPECT_EQ(sound.new_sounds().size(), 2u) << "the music and the timer's chime";
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
}

}  // namespace
