/*
 * Pins the built-in pomodoro tables, the words shown for activities, phases and scenes, and the
 * weekday summary to literal values, so a change to a default has to be repeated here. The tests
 * share no state: each one writes out what it expects, calls functions of pomodoro or model, and
 * compares. Two of them cover the record types themselves, namely the lookups on a config and the
 * starting values and equality of a Pomodoro.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/alarm.h"
#include "pomodoro/records.h"

namespace {

using pomodoro::Activity;
using pomodoro::Phase;
using pomodoro::PomodoroConfig;
using pomodoro::SceneId;

TEST(PomodoroDefaults, ConfigTableByActivity) {
    const std::vector<std::pair<Activity, PomodoroConfig>> cases = {
        {Activity::Work, {1500, 300, 900, 4}},      {Activity::Reading, {3000, 600, 1200, 2}},
        {Activity::Surfing, {900, 300, 600, 3}},    {Activity::Meditation, {600, 180, 300, 3}},
        {Activity::Study, {3000, 600, 1200, 2}},    {Activity::DeepWork, {5400, 900, 1800, 2}},
        {Activity::Rest, {1200, 300, 600, 2}},      {Activity::Exercise, {1800, 300, 600, 3}},
    };
    // The result is addressed through index(activity), so the rows above may stand in any order. A
    // row reads work, short break and long break in seconds, then rounds: Work's {1500, 300, 900,
    // 4} is 25, 5 and 15 minutes with 4 rounds.
    const auto configs = pomodoro::default_configs();
    for (const auto& [activity, config] : cases)
        EXPECT_EQ(configs[pomodoro::index(activity)], config) << pomodoro::display_name(activity);
}

TEST(PomodoroDefaults, ChainHoldsAllActivitiesInOrder) {
    const pomodoro::Chain expected = {Activity::Work,  Activity::Reading,  Activity::Surfing, Activity::Meditation,
                                      Activity::Study, Activity::DeepWork, Activity::Rest,    Activity::Exercise};
    EXPECT_EQ(pomodoro::default_chain(), expected);
}

TEST(PomodoroDefaults, ScenesAndNames) {
    struct Case {
        Activity activity;
        const char* name;
        SceneId scene;
    };
    const std::vector<Case> cases = {
        {Activity::Work, "Work", SceneId::Visualizer},    {Activity::Reading, "Reading", SceneId::Zen},
        {Activity::Surfing, "Surfing", SceneId::Visualizer}, {Activity::Meditation, "Meditation", SceneId::Zen},
        {Activity::Study, "Study", SceneId::Growth},      {Activity::DeepWork, "Deep work", SceneId::Fire},
        {Activity::Rest, "Rest", SceneId::Growth},        {Activity::Exercise, "Exercise", SceneId::Fire},
    };
    // EXPECT_STREQ compares characters, whereas EXPECT_EQ on two const char pointers would compare
    // addresses.
    for (const Case& c : cases) {
        EXPECT_STREQ(pomodoro::display_name(c.activity), c.name);
        EXPECT_EQ(pomodoro::default_scene(c.activity), c.scene) << c.name;
    }
    EXPECT_STREQ(pomodoro::display_name(Phase::Work), "Work");
    EXPECT_STREQ(pomodoro::display_name(Phase::ShortBreak), "Short break");
    EXPECT_STREQ(pomodoro::display_name(Phase::LongBreak), "Long break");
    EXPECT_STREQ(pomodoro::display_name(SceneId::Visualizer), "Abstract");
    EXPECT_STREQ(pomodoro::display_name(SceneId::Zen), "Zen garden");
    EXPECT_STREQ(pomodoro::display_name(SceneId::Growth), "Growth");
    EXPECT_STREQ(pomodoro::display_name(SceneId::Fire), "Fire");
}

TEST(PomodoroRecords, PhaseSecsAndRounds) {
    // Three different durations make a swapped field visible. The zero is there for the lower
    // bound: rounds() turns 0 into 1, while 6 comes back as 6.
    const PomodoroConfig config{11, 22, 33, 0};
    EXPECT_EQ(pomodoro::phase_secs(config, Phase::Work), 11u);
    EXPECT_EQ(pomodoro::phase_secs(config, Phase::ShortBreak), 22u);
    EXPECT_EQ(pomodoro::phase_secs(config, Phase::LongBreak), 33u);
    EXPECT_EQ(pomodoro::rounds(config), 1u);
    EXPECT_EQ(pomodoro::rounds({0, 0, 0, 6}), 6u);
}

TEST(PomodoroRecords, DefaultRecordAndEqualityOverEveryField) {
    const pomodoro::Pomodoro p;
    EXPECT_EQ(p.activity, Activity::Work);
    EXPECT_EQ(p.phase, Phase::Work);
    EXPECT_EQ(p.state, pomodoro::PomodoroState::Idle);
    EXPECT_EQ(p.remaining_secs, 1500u);
    EXPECT_EQ(p.completed, 0u);
    EXPECT_EQ(p.scene, SceneId::Visualizer);

    pomodoro::Pomodoro other = p;
    // Scene alone differs, so an equality that left it out would fail here.
    other.scene = SceneId::Fire;
    EXPECT_NE(p, other);
}

TEST(DaysSummary, Table) {
    using model::Days;
    // Index 0 is Monday. The fixed phrases need all seven flags to match exactly: Friday, Saturday
    // and Sunday include the weekend, yet they are listed by name.
    const std::vector<std::pair<Days, std::string>> cases = {
        {{false, false, false, false, false, false, false}, "Once"},
        {{false, false, false, false, false, true, true}, "Weekends"},
        {{true, true, true, true, true, false, false}, "Weekdays"},
        {{true, true, true, true, true, true, true}, "Every day"},
        {{true, false, true, false, true, false, false}, "Mon, Wed, Fri"},
        {{true, true, true, true, true, true, false}, "Mon, Tue, Wed, Thu, Fri, Sat"},
        {{false, false, false, false, false, false, true}, "Sun"},
        {{false, false, false, false, true, true, true}, "Fri, Sat, Sun"},
    };
    for (const auto& [days, text] : cases) EXPECT_EQ(model::days_summary(days), text);
}

}  // namespace
