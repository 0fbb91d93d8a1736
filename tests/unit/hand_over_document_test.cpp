// What one run of the program hands to the next in the same process is read back exactly as it
// was written, or not at all.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "settings/document.h"
#include "settings/hand_over.h"

namespace {

using settings::HandOver;
using settings::read_hand_over;
using settings::write_hand_over;

// A hand-over in which every member differs from its default.
HandOver full() {
    // A member that the writer or the reader forgot would come back as its default, and the
    // comparison in the first test would fail. The rejection test looks up some of these values in
    // the written text, such as quit_fd 7, the label Eggs and the last two days of new_alarm_days,
    // so a change here may need one there.
    HandOver h;
    h.settings.active_tab = 3;
    h.settings.alarms.push_back(
        {4, 7, 30, {true, false, true, false, true, false, false}, true, "Wake \"up\"", false, "/home/u/bell.ogg", 5, 20});
    h.settings.timers.push_back({9, "Tea ☕", 600, 412, model::TimerState::Running, 1736337600, "Chime"});
    h.settings.pomodoro.state = pomodoro::PomodoroState::Running;
    h.settings.pomodoro.remaining_secs = 1234;
    h.settings.audio_muted = true;
    h.clock_origin = 98765.4321;
    // The times have more digits than a default stream or printf format would write, so a loss of
    // precision shows up in the comparison.
    h.last_frame_time = 3600.0166666;
    h.tick_accumulator = 0.999999;
    h.last_save_time = 3598.5;
    h.stopwatch_running = true;
    h.stopwatch_elapsed = 83.12345678901234;
    h.laps = {{41.1, 41.1}, {0.1, 41.2}};
    h.last_wall = clocks::WallTime{1736337600, 1736341200};
    h.rung = {{4, 20096}, {5, -1}};
    h.rings = {{4, 7, 30, "Wake", true, 4200.25, 1736342400, "/home/u/bell.ogg", 20, 5},
               {5, 23, 59, "", false, 3590.0, 0, "", 10, 10}};
    // Copies the first ring, so rings has to be filled before this line.
    h.snoozes_to_tell = {h.rings.front()};
    h.running_phase = settings::HandedPhase{pomodoro::Activity::DeepWork, pomodoro::Phase::LongBreak, 1800,
                                            {1736336000, 1736339600}};
    h.unwritten_phases = {{pomodoro::Activity::Study, pomodoro::Phase::Work, 1736330000, 1736331500, "2025-01-08",
                           1500, 1500, false},
                          {pomodoro::Activity::Rest, pomodoro::Phase::ShortBreak, 1, 2, "1970-01-01", 300, 61, true}};
    h.timer_search = "te";
    h.timer_filter = model::TimerFilter::Finished;
    h.new_timer_label = "Eggs";
    h.new_timer_hours = 1;
    h.new_timer_minutes = 2;
    h.new_timer_seconds = 3;
    h.new_alarm_label = "Gym";
    h.new_alarm_hour = 6;
    h.new_alarm_minute = 45;
    h.new_alarm_days = {false, false, false, false, false, true, true};
    h.new_timer_sound = "Chime";
    h.new_alarm_sound = "/home/u/bell.ogg";
    h.new_alarm_snooze_minutes = 3;
    h.new_alarm_ring_minutes = 60;
    h.focus_players_paused = true;
    h.focus_quiet = true;
    h.quiet_available = false;
    h.quit_fd = 7;
    // These texts hold line breaks and JSON of their own, so they come back intact only if they
    // are escaped inside the document.
    h.callers = {{12, "follow json\n", "", "{\"a\":1}", false}, {13, "pom", "ok\n", "", true}};
    // The second number is the largest of 32 unsigned bits and would not survive being read as a
    // signed 32-bit value.
    h.notifications = {17, 4294967295u};
    h.paused_players = {{"org.mpris.MediaPlayer2.spotify", ":1.42"}};
    h.told = {{"settings not saved to /x/settings.json", "No space left on device"}};
    return h;
}

TEST(HandOver, EveryMemberIsReadBackAsItWasWritten) {
    const HandOver written = full();
    const std::string text = write_hand_over(written);
    std::optional<HandOver> read = read_hand_over(std::string(text));
    ASSERT_TRUE(read.has_value()) << text;
    EXPECT_EQ(*read, written);
    // Writing what was read gives the same text again, so nothing drifts when one run after
    // another hands over.
    EXPECT_EQ(write_hand_over(*read), text);

    // Times keep every bit: a second is neither lost nor doubled across a hand-over.
    for (const double t : {0.1, 1e-9, 123456.78901234567, 4.4e6 + 1.0 / 3.0, 1e15}) {
        HandOver h;
        h.last_frame_time = t;
        // The comparison is exact, without a tolerance: one third, for example, has no finite
        // decimal form and returns unchanged only if enough digits are written.
        EXPECT_EQ(read_hand_over(write_hand_over(h))->last_frame_time, t) << t;
    }
    HandOver nothing;
    // Both members are optional, and an empty one must come back empty, not as a value filled with
    // zeros.
    nothing.last_wall.reset();
    nothing.running_phase.reset();
    EXPECT_EQ(read_hand_over(write_hand_over(nothing)), nothing) << "null for what is not there";
}

// A hand-over cut short, changed or made up is no hand-over: the run that finds it starts from the
// settings document instead.
TEST(HandOver, AnythingButAWholeHandOverIsRejected) {
    // The first test shows that this text is accepted as it stands. Each replacement below makes
    // one change to it, so a rejection is due to that change.
    const std::string text = write_hand_over(full());
    // Changes the first match only. If the wording is not found, the expectation fails and replace
    // throws, so a case cannot pass on an unchanged text after the format has moved on. ASSERT_NE
    // cannot be used here, because the lambda returns a value.
    const auto replaced = [&](std::string_view what, std::string_view with) {
        std::string changed = text;
        const std::size_t at = changed.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        return changed.replace(at, what.size(), with);
    };
    // Several cases stay well-formed JSON and break one rule only. The doubled member has the same
    // value both times, 2147483648 is one more than a signed 32-bit integer holds, and the null
    // for laps gives the old array another name so that the brackets still match. In the last case
    // C3 opens a two-byte character, but 28 cannot continue it.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"cut in half", text.substr(0, text.size() / 2)},
        {"last brace missing", text.substr(0, text.size() - 1)},
        {"a settings document", settings::write_document(full().settings)},
        {"a member missing", replaced("\"quit_fd\": 7,", "")},
        {"a member twice", replaced("\"quit_fd\": 7,", "\"quit_fd\": 7,\n  \"quit_fd\": 7,")},
        {"a descriptor beyond its range", replaced("\"quit_fd\": 7", "\"quit_fd\": 2147483648")},
        {"a descriptor as text", replaced("\"quit_fd\": 7", "\"quit_fd\": \"7\"")},
        {"a time as text", replaced("\"clock_origin\": 98765.4321", "\"clock_origin\": \"98765\"")},
        {"an unknown filter", replaced("\"Finished\"", "\"Done\"")},
        {"a day too many", replaced("true,\n    true\n  ]", "true,\n    true,\n    true\n  ]")},
        {"the settings' own rule broken", replaced("\"active_tab\": 3,", "")},
        {"a null where a value must be", replaced("\"laps\": [", "\"laps\": null, \"x\": [")},
        {"what follows the object", text + "{}"},
        {"a byte-order mark", "\xEF\xBB\xBF" + text},
        {"bytes that are not UTF-8", replaced("Eggs", "Eg\xC3\x28s")},
    };
    for (const auto& c : cases) EXPECT_FALSE(read_hand_over(std::string(c.text)).has_value()) << c.what;
}

}  // namespace
