// What `vesperly status` prints, in its three forms.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "launch/status.h"

namespace {

using launch::Status;
using model::TimerState;
using pomodoro::Activity;
using pomodoro::Phase;
using pomodoro::PomodoroState;

// Friday 2025-01-03 07:30 on the local clock.
constexpr std::int64_t kFridayMorning = 1735889400;

// The common starting point that the tests below alter. worked_secs stays unset, so the cycle
// counts down: 24 * 60 + 13 is 1453 seconds, shown as 24:13.
Status busy() {
    Status s;
    s.activity = Activity::Reading;
    s.phase = Phase::Work;
    s.state = PomodoroState::Running;
    s.remaining_secs = 24 * 60 + 13;
    s.timers = {{"Tea", TimerState::Running, 299}, {"Pasta", TimerState::Paused, 600}};
    s.next_alarm = kFridayMorning;
    return s;
}

TEST(Status, TheJsonHasItsFixedKeysOnOneLine) {
    // The whole text is compared, so the order of the keys and the absence of spaces are checked
    // too. Values that are not set appear as null instead of being left out.
    EXPECT_EQ(launch::status_json(Status{}),
              R"({"pomodoro":{"activity":"work","phase":"work","state":"idle","remaining_secs":0,"worked_secs":null},)"
              R"("timers":[],"next_alarm":null})");
    EXPECT_EQ(launch::status_json(busy()),
              R"({"pomodoro":{"activity":"reading","phase":"work","state":"running","remaining_secs":1453,)"
              R"("worked_secs":null},)"
              R"("timers":[{"label":"Tea","state":"running","remaining_secs":299},)"
              R"({"label":"Pasta","state":"paused","remaining_secs":600}],"next_alarm":"2025-01-03T07:30"})");

    Status s;
    s.activity = Activity::DeepWork;
    s.phase = Phase::LongBreak;
    s.state = PomodoroState::Paused;
    // The label mixes a quote, a newline, a tab, a backslash and the byte 0xff, which can't occur
    // in UTF-8. The output must still be one line that parses, with U+FFFD in place of the bad
    // byte.
    s.timers = {{"say \"hi\"\nthen\tgo \xff\\", TimerState::Running, 1}};
    s.next_alarm = 253402300740;  // 9999-12-31 23:59
    const std::string text = launch::status_json(s);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json["pomodoro"]["activity"], "deep_work");
    EXPECT_EQ(json["pomodoro"]["phase"], "long_break");
    EXPECT_EQ(json["pomodoro"]["state"], "paused");
    EXPECT_EQ(json["timers"][0]["label"], "say \"hi\"\nthen\tgo \xef\xbf\xbd\\") << "a bad byte is replaced";
    EXPECT_EQ(json["next_alarm"], "9999-12-31T23:59");

    s.worked_secs = 2712;  // a flow
    EXPECT_EQ(nlohmann::json::parse(launch::status_json(s))["pomodoro"]["worked_secs"], 2712);
}

TEST(Status, TheLineNamesTheCycleTheCountdownsAndTheNextAlarm) {
    struct Case {
        Status status;
        std::string line;
    };
    Status breaks = busy();
    breaks.phase = Phase::ShortBreak;
    breaks.state = PomodoroState::Paused;
    // From an hour up, the minutes get two digits: 10805 seconds read 3:00:05.
    breaks.remaining_secs = 3 * 3600 + 5;
    // A timer without a label is called "Timer", and a newline in a label becomes a space to keep
    // the status on one line.
    breaks.timers = {{"", TimerState::Running, 59}, {"two\nlines", TimerState::Running, 3600}};
    breaks.next_alarm.reset();
    Status idle;
    idle.remaining_secs = 1500;
    Status flow = busy();  // Flowtime: work counts up
    flow.remaining_secs = 0;
    // With worked_secs set, the line shows the time worked, 2712 seconds as 45:12, and adds "so
    // far"; the remaining 0 is not shown.
    flow.worked_secs = 45 * 60 + 12;
    flow.timers.clear();
    flow.next_alarm.reset();
    const Case cases[] = {
        {busy(), "Reading 24:13 · Tea 4:59 · Pasta 10:00 paused · next alarm Fri 07:30"},
        {breaks, "Short break 3:00:05 paused · Timer 0:59 · two lines 1:00:00"},
        {idle, "Work 25:00 idle"},
        {flow, "Reading 45:12 so far"},
    };
    for (const Case& c : cases) EXPECT_EQ(launch::status_line(c.status), c.line);
}

TEST(Status, TheStatusBarGetsEscapedTextATooltipAndClasses) {
    Status s = busy();
    s.timers.front().label = "<b>Tea</b> & 'milk'";
    const auto json = nlohmann::json::parse(launch::waybar_json(s));
    EXPECT_EQ(json.size(), 3u);
    // Waybar reads the text as Pango markup, so a label's special characters must be escaped. The
    // paused Pasta timer is missing here and appears only in the tooltip.
    EXPECT_EQ(json["text"], "Reading 24:13 · &lt;b&gt;Tea&lt;/b&gt; &amp; &apos;milk&apos; 4:59");
    EXPECT_EQ(json["tooltip"],
              "Reading 24:13\n&lt;b&gt;Tea&lt;/b&gt; &amp; &apos;milk&apos; 4:59\nPasta 10:00 paused\nnext alarm Fri 07:30");
    // The classes are the state and the phase. The activity is Reading here, so "work" can only
    // come from the phase.
    EXPECT_EQ(json["class"], nlohmann::json::array({"running", "work"}));

    const auto quiet = nlohmann::json::parse(launch::waybar_json(Status{}));
    EXPECT_EQ(quiet["text"], "Work 0:00 idle");
    EXPECT_EQ(quiet["class"], nlohmann::json::array({"idle", "work"}));
}

TEST(Status, ClockTexts) {
    // The pairs sit on both sides of the change to hours, 3599 and 3600. The largest 32-bit value
    // shows that hours are not folded into days: 1193046 hours leave 1695 seconds, which is 28:15.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "0:00"}, {9, "0:09"}, {60, "1:00"}, {3599, "59:59"}, {3600, "1:00:00"}, {4294967295u, "1193046:28:15"}};
    for (const auto& [secs, text] : cases) EXPECT_EQ(launch::clock_text(secs), text) << secs;
}

}  // namespace
