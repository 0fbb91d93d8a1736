/*
 * Pins down the JSON text form of the settings: the exact bytes write_document produces, and which
 * texts read_document takes, adjusts or refuses. Data runs from a Settings value to text and back.
 * A read gives either a complete Settings, with optional members that are absent left at their
 * defaults, or an empty optional for the whole document. Small builders make model values for the
 * writer tests, while string helpers splice one change into a valid fragment for the reader tests.
 * The tests share only constants and these builders, so they need no order among themselves. The
 * last test checks the enumeration names separately, without going through a document.
 */
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "settings/document.h"
#include "settings/enum_names.h"
#include "settings/settings.h"

namespace {

using settings::read_document;
using settings::Settings;
using settings::write_document;

// What a first run that changed nothing writes.
constexpr std::string_view kDefaultDocument = R"({
  "active_tab": 0,
  "alarms": [],
  "next_alarm_id": 1,
  "timers": [],
  "next_timer_id": 1,
  "pomodoro": {
    "activity": "Work",
    "phase": "Work",
    "state": "Idle",
    "remaining_secs": 1500,
    "completed": 0,
    "scene": "Visualizer",
    "worked_secs": 0
  },
  "pomodoro_configs": [
    {
      "work_secs": 1500,
      "short_break_secs": 300,
      "long_break_secs": 900,
      "rounds_before_long": 4
    },
    {
      "work_secs": 3000,
      "short_break_secs": 600,
      "long_break_secs": 1200,
      "rounds_before_long": 2
    },
    {
      "work_secs": 900,
      "short_break_secs": 300,
      "long_break_secs": 600,
      "rounds_before_long": 3
    },
    {
      "work_secs": 600,
      "short_break_secs": 180,
      "long_break_secs": 300,
      "rounds_before_long": 3
    },
    {
      "work_secs": 3000,
      "short_break_secs": 600,
      "long_break_secs": 1200,
      "rounds_before_long": 2
    },
    {
      "work_secs": 5400,
      "short_break_secs": 900,
      "long_break_secs": 1800,
      "rounds_before_long": 2
    },
    {
      "work_secs": 1200,
      "short_break_secs": 300,
      "long_break_secs": 600,
      "rounds_before_long": 2
    },
    {
      "work_secs": 1800,
      "short_break_secs": 300,
      "long_break_secs": 600,
      "rounds_before_long": 3
    }
  ],
  "pomodoro_autostart": false,
  "pomodoro_chain": [
    "Work",
    "Reading",
    "Surfing",
    "Meditation",
    "Study",
    "DeepWork",
    "Rest",
    "Exercise"
  ],
  "audio_volume": 0.8,
  "audio_muted": false,
  "alarm_volume": 1.0,
  "run_in_background": true,
  "background_notice_shown": false,
  "focus_style": "Pomodoro",
  "pause_players": false,
  "quiet_notifications": false,
  "restore_banners": false,
  "scene_animation": "Always"
})";

// Label, vibrate, sound and the two minute lengths stay at their defaults. The list layout test
// spells out this alarm as literal text, so a changed value here has to be changed there too.
model::Alarm weekday_alarm() {
    model::Alarm alarm;
    alarm.id = 3;
    alarm.hour = 7;
    alarm.minute = 30;
    alarm.days = {true, true, true, true, true, false, false};
    alarm.enabled = true;
    return alarm;
}

// Also spelled out literally in the list layout test, and reused by other tests that set just a
// label or a sound on top of it.
model::Timer paused_timer() {
    model::Timer timer;
    timer.id = 5;
    timer.total_secs = 300;
    timer.remaining_secs = 120;
    timer.state = model::TimerState::Paused;
    timer.created_at = 1767225600;
    return timer;
}

// A document that differs from the defaults almost everywhere.
Settings busy_settings() {
    // The round trip needs values unlike the defaults: a member that the writer dropped would read
    // back as its default, and the comparison would notice only if the original held something
    // else.
    Settings s;
    s.active_tab = 7;
    s.alarms.push_back(weekday_alarm());
    model::Alarm once;
    // The largest 64-bit id has to survive exactly. A reader that passed integers through a double
    // would round 18446744073709551615 and change it.
    once.id = std::numeric_limits<std::uint64_t>::max();
    // Hour 25 and the huge minute are no clock time. They are kept because the reader checks these
    // members for their integer type and not for their meaning.
    once.hour = 25;
    once.minute = std::numeric_limits<std::uint32_t>::max();
    once.label = "wake up";
    once.vibrate = true;
    s.alarms.push_back(once);
    s.next_alarm_id = 40;
    s.timers.push_back(paused_timer());
    model::Timer old;
    old.id = 6;
    // Mixes the characters that need escaping (quotes, a backslash, control character 1) with
    // multi-byte UTF-8 that passes through. A C++ hex escape takes in as many hex digits as follow
    // it, so the character after each one must not be a hex digit; here it is a space, a "t",
    // another backslash or the closing quote.
    old.label = "tea \"green\" C:\\pot\x01 \xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC";  // é, 日本
    old.total_secs = 60;
    // More time remaining than the total: 90 of 60 seconds. The pair must come back unchanged, not
    // be reduced to the total.
    old.remaining_secs = 90;
    old.state = model::TimerState::Finished;
    old.created_at = -86400;
    s.timers.push_back(old);
    model::Timer earliest;
    earliest.id = 7;
    earliest.state = model::TimerState::Running;
    // The lowest signed 64-bit value has no positive counterpart, so a parser that reads the
    // digits first and negates afterwards would overflow on it.
    earliest.created_at = std::numeric_limits<std::int64_t>::min();
    s.timers.push_back(earliest);
    s.next_timer_id = 8;
    // Filled by position: activity, phase, state, remaining seconds, completed rounds, scene,
    // worked seconds. Reordering the fields of the struct would silently shift the three numbers
    // or fail to compile.
    s.pomodoro = {pomodoro::Activity::DeepWork, pomodoro::Phase::LongBreak, pomodoro::PomodoroState::Paused,
                  42, 9, pomodoro::SceneId::Fire, 3000};
    // Changes one entry in the middle, so that a mix-up in the order of the configs shows. Zero
    // rounds before a long break is stored as given.
    s.pomodoro_configs[5] = {1, 2, 3, 0};
    s.pomodoro_autostart = true;
    // Three entries with a repeat, against eight distinct ones by default: the chain has a free
    // length and may hold duplicates.
    s.pomodoro_chain = {pomodoro::Activity::Rest, pomodoro::Activity::Rest, pomodoro::Activity::Meditation};
    s.audio_volume = 0.35f;
    s.audio_muted = true;
    s.focus_style = pomodoro::FocusStyle::Flowtime;
    s.pause_players = true;
    s.quiet_notifications = true;
    s.restore_banners = true;
    s.scene_animation = pomodoro::SceneAnimation::WhileRunning;
    return s;
}

// The line of a written document that holds a member, without its indentation and comma.
std::string member_line(const std::string& text, std::string_view name) {
    // The quotes, colon and space belong to the key, so "scene" does not match "scene_animation",
    // nor a string value that holds the same word. The search takes the first match at any depth,
    // so a name that occurs in several records finds the earliest.
    const std::string key = "\"" + std::string(name) + "\": ";
    const auto start = text.find(key);
    // An absent member gives an empty string, which then fails the caller's comparison with a
    // message instead of throwing from substr.
    if (start == std::string::npos) return {};
    // Stops at the first comma or line break, even one inside a string. It therefore suits
    // numbers, empty arrays and labels without commas; a filled array would yield only its opening
    // bracket. Line breaks inside labels do no harm, as they are written as a backslash and an
    // "n".
    const auto end = text.find_first_of(",\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Checks both directions against the same literal. The comparison is exact, so member order,
// indentation and the lack of a final line break all count. An empty optional is unequal to any
// Settings, so the second check also fails if the document is refused.
TEST(SettingsWriter, DefaultSettingsGiveTheFirstRunDocument) {
    EXPECT_EQ(write_document(Settings{}), kDefaultDocument);
    EXPECT_EQ(read_document(kDefaultDocument), Settings{});
}

TEST(SettingsWriter, ListElementsStartOnTheirOwnLinesAtTheirDepth) {
    Settings s;
    s.alarms.push_back(weekday_alarm());
    s.timers.push_back(paused_timer());
    const std::string text = write_document(s);

    // The expected text starts with the indentation of "alarms" and runs on to "next_alarm_id",
    // which fixes the depth of the closing bracket and the comma after it as well as the element
    // itself.
    EXPECT_NE(text.find(R"(  "alarms": [
    {
      "id": 3,
      "hour": 7,
      "minute": 30,
      "days": [
        true,
        true,
        true,
        true,
        true,
        false,
        false
      ],
      "enabled": true,
      "label": "",
      "vibrate": false,
      "sound": "",
      "snooze_minutes": 10,
      "ring_minutes": 10
    }
  ],
  "next_alarm_id": 1,)"),
              std::string::npos)
        << text;
    // The same check for timers. Their record has a sound but no snooze or ring lengths, and the
    // state is written as a name.
    EXPECT_NE(text.find(R"(  "timers": [
    {
      "id": 5,
      "label": "",
      "total_secs": 300,
      "remaining_secs": 120,
      "state": "Paused",
      "created_at": 1767225600,
      "sound": ""
    }
  ],
  "next_timer_id": 1,)"),
              std::string::npos)
        << text;
}

// An empty array stays on one line, with no break between the brackets. With a break, member_line
// would return only the part up to "[".
TEST(SettingsWriter, EmptyChainIsWrittenAsEmptyBrackets) {
    Settings s;
    s.pomodoro_chain.clear();
    EXPECT_EQ(member_line(write_document(s), "pomodoro_chain"), R"("pomodoro_chain": [])");
}

TEST(SettingsWriter, VolumeIsTheShortestDecimalWithAFraction) {
    const struct {
        float volume;
        // The expected number alone; the loop puts the member name in front of it.
        std::string text;
    } cases[] = {
        {0.8f, "0.8"},
        {1.0f, "1.0"},
        {0.0f, "0.0"},
        {0.1f, "0.1"},
        {0.35f, "0.35"},
        {1.0f / 3.0f, "0.33333334"},
        {2.5f, "2.5"},
        {100.0f, "100.0"},
        {123.456f, "123.456"},
        {-0.5f, "-0.5"},
        {0.00001f, "0.00001"},
        {std::numeric_limits<float>::denorm_min(), "0." + std::string(44, '0') + "1"},
        {1e20f, "100000000000000000000.0"},
        // Not representable in JSON: written as the nearest finite value so the document reads back.
        {std::numeric_limits<float>::quiet_NaN(), "0.0"},
        {std::numeric_limits<float>::infinity(), "340282350000000000000000000000000000000.0"},
    };
    // Shortest means the fewest digits that still give the same float: a third is written as
    // 0.33333334, and 0.35f as 0.35 rather than the longer decimal of its binary value. Exponents
    // are not used, so the smallest denormal becomes 44 zeros and a 1 after the point. Whole
    // values keep ".0".
    for (const auto& c : cases) {
        Settings s;
        s.audio_volume = c.volume;
        const std::string text = write_document(s);
        EXPECT_EQ(member_line(text, "audio_volume"), "\"audio_volume\": " + c.text) << c.volume;
        const auto back = read_document(text);
        // Must be an ASSERT: the next lines dereference the optional.
        ASSERT_TRUE(back.has_value()) << c.volume;
        // NaN is the one value unequal to itself, so the first half leaves it out; it was written
        // as 0.0. Infinity was written as the largest finite float and cannot come back either.
        // The other cases must return the identical float.
        if (c.volume == c.volume && c.volume != std::numeric_limits<float>::infinity()) {
            EXPECT_EQ(back->audio_volume, c.volume);
        }
    }
}

TEST(SettingsWriter, StringsEscapeOnlyQuotesBackslashesAndControlCharacters) {
    Settings s;
    model::Timer timer = paused_timer();
    timer.label = "say \"hi\"\\\n\t\x01\x1f\x7f caf\xC3\xA9 \xE6\x97\xA5 /";
    s.timers.push_back(timer);
    EXPECT_EQ(member_line(write_document(s), "label"),
              "\"label\": \"say \\\"hi\\\"\\\\\\n\\t\\u0001\\u001f\x7f caf\xC3\xA9 \xE6\x97\xA5 /\"");
}

TEST(SettingsWriter, LabelThatIsNotUtf8StillGivesAReadableDocument) {
    Settings s;
    model::Alarm alarm = weekday_alarm();
    // The byte 0xFF never occurs in UTF-8, and the reader refuses a whole document that contains
    // it. Writing it unchanged would lose the user's other settings at the next start, so the
    // writer puts the replacement character (bytes EF BF BD) in its place.
    alarm.label = "bad \xFF byte";
    s.alarms.push_back(alarm);
    const auto back = read_document(write_document(s));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->alarms.at(0).label, "bad \xEF\xBF\xBD byte");  // U+FFFD
}

TEST(SettingsDocument, RoundTripKeepsEveryField) {
    const Settings original = busy_settings();
    const std::string text = write_document(original);
    const auto back = read_document(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(*back, original);
    // Writing the result again must give the same bytes, so loading and saving without a change
    // leaves the text as it was.
    EXPECT_EQ(write_document(*back), text);

    // An empty chain is different from an absent one: absent means the default of eight
    // activities. The brackets must therefore be written and must read back as empty.
    Settings empty_chain;
    empty_chain.pomodoro_chain.clear();
    EXPECT_EQ(read_document(write_document(empty_chain)), empty_chain);
}

TEST(SettingsReader, UnknownMembersAreNotWrittenBack) {
    std::string text(kDefaultDocument);
    // Inserted ahead of a known member, the unknown one makes the reader skip a nested object,
    // array and null and still find the rest.
    text.insert(text.find("\"alarms\""), R"("theme": {"dark": [1, null, {"x": 2}]}, )");
    // The closing quote in the search keeps it from matching "scene_animation", so this unknown
    // member lands inside the pomodoro record.
    text.insert(text.find("\"scene\""), R"("colour": "red", )");
    const auto read = read_document(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(write_document(*read), kDefaultDocument);
}

// A document with `active_tab` 0 and the given members after it.
std::string with_members(std::string_view members) { return "{\"active_tab\": 0, " + std::string(members) + "}"; }

// The members of a timer without the braces, so that a test can append more or wrap them wrongly
// on purpose. Sound is left out because it is optional. Tests replace parts of this text by exact
// match, spaces included, so rewording it affects them.
constexpr std::string_view kTimer =
    R"("id": 1, "label": "t", "total_secs": 60, "remaining_secs": 30, "state": "Running", "created_at": 0)";
// Holds just the required alarm members; sound, snooze and ring lengths are absent and take their
// defaults.
constexpr std::string_view kAlarm =
    R"("id": 1, "hour": 7, "minute": 30, "days": [true, false, false, false, false, false, true],)"
    R"( "enabled": true, "label": "", "vibrate": false)";
// Scene and time worked are left out, so tests can append them with bad values or check their
// defaults.
constexpr std::string_view kPomodoro =
    R"("activity": "Reading", "phase": "ShortBreak", "state": "Paused", "remaining_secs": 10, "completed": 2)";
// Unlike the other fragments, this one includes its braces, because configs() joins complete
// objects.
constexpr std::string_view kConfig =
    R"({"work_secs": 1, "short_break_secs": 2, "long_break_secs": 3, "rounds_before_long": 4})";

// `count` config objects, the last one replaced by `last` when given.
std::string configs(int count, std::string_view last = kConfig) {
    std::string out = "\"pomodoro_configs\": [";
    // The separator goes before each object but the first. `last` takes the place of the final
    // object and is not added to the count: configs(8, x) gives seven standard objects and then x,
    // so a refusal is due to x and not to the number of entries.
    for (int i = 0; i < count; ++i) out += (i ? ", " : "") + std::string(i + 1 == count ? last : kConfig);
    return out + "]";
}

// `text` with its first occurrence of `from` replaced by `to`.
std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
    std::string out(text);
    const auto at = out.find(from);
    // When `from` is not found the text comes back unchanged, still valid. A reject case with a
    // mistyped search text then fails its test, because the reader accepts the document.
    if (at != std::string::npos) out.replace(at, from.size(), to);
    return out;
}

// Wraps the changed members as the only element of the list, ready for with_members.
std::string alarm_with(std::string_view from, std::string_view to) {
    return "\"alarms\": [{" + replaced(kAlarm, from, to) + "}]";
}

std::string timer_with(std::string_view from, std::string_view to) {
    return "\"timers\": [{" + replaced(kTimer, from, to) + "}]";
}

TEST(SettingsReader, AcceptsValidDocuments) {
    const struct {
        const char* what;
        std::string text;
        // Applies to a default Settings the changes that the document should cause. Members it
        // does not touch must come out at their defaults, so a case also fails if the reader
        // alters something else.
        std::function<void(Settings&)> expect;
    } cases[] = {
        {"only active_tab", R"({"active_tab":2})", [](Settings& s) { s.active_tab = 2; }},
        {"surrounding white space", " \t\r\n{ \"active_tab\" :\n2 }\r\n\t ", [](Settings& s) { s.active_tab = 2; }},
        {"members in any order", R"({"audio_muted": true, "active_tab": 1})",
         [](Settings& s) {
             s.audio_muted = true;
             s.active_tab = 1;
         }},
        {"values are not range-checked beyond their type",
         with_members(R"("active_tab_": 1, "pomodoro_chain": [], "timers": [{"id": 1, "label": "", )"
                      R"("total_secs": 5, "remaining_secs": 99, "state": "Idle", "created_at": -1}])"),
         [](Settings& s) {
             // "active_tab_" in this document differs from the real name by its last character. It
             // is ignored as unknown, so names are not matched by prefix, and active_tab stays 0.
             s.pomodoro_chain.clear();
             s.timers.push_back({1, "", 5, 99, model::TimerState::Idle, -1, ""});
         }},
        {"largest integers of each width",
         with_members(R"("next_alarm_id": 18446744073709551615, "timers": [{"id": 18446744073709551615,)"
                      R"( "label": "", "total_secs": 4294967295, "remaining_secs": 0, "state": "Finished",)"
                      R"( "created_at": -9223372036854775808}, {"id": 0, "label": "", "total_secs": 0,)"
                      R"( "remaining_secs": 0, "state": "Idle", "created_at": 9223372036854775807}])"),
         [](Settings& s) {
             // These are the limits of each type: 2^64 - 1 for ids, 2^32 - 1 for seconds, and both
             // ends of signed 64 bits for created_at. One more at the upper ends is refused in the
             // next test.
             s.next_alarm_id = std::numeric_limits<std::uint64_t>::max();
             s.timers.push_back({std::numeric_limits<std::uint64_t>::max(), "", 4294967295u, 0,
                                 model::TimerState::Finished, std::numeric_limits<std::int64_t>::min(), ""});
             s.timers.push_back(
                 {0, "", 0, 0, model::TimerState::Idle, std::numeric_limits<std::int64_t>::max(), ""});
         }},
        {"hour 25 is stored as it is",
         with_members(R"("alarms": [{"id": 1, "hour": 25, "minute": 0, "days": [false, false, false, false,)"
                      R"( false, false, false], "enabled": false, "label": "x", "vibrate": true}])"),
         [](Settings& s) {
             // Minute, days and enabled are not set here, so the case relies on a new model::Alarm
             // holding 0, all false and false, which is what the document says.
             model::Alarm a;
             a.id = 1;
             a.hour = 25;
             a.label = "x";
             a.vibrate = true;
             s.alarms.push_back(a);
         }},
        {"pomodoro without scene takes Visualizer and nothing worked",
         with_members("\"pomodoro\": {" + std::string(kPomodoro) + "}"),
         [](Settings& s) {
             // The seventh value, time worked, is omitted and takes the struct's own default,
             // which has to equal what the reader gives an absent worked_secs.
             s.pomodoro = {pomodoro::Activity::Reading, pomodoro::Phase::ShortBreak, pomodoro::PomodoroState::Paused,
                           10, 2, pomodoro::SceneId::Visualizer};
         }},
        {"a flow under way",
         with_members(R"("focus_style": "Flowtime", "pomodoro": {"activity": "Work", "phase": "Work", )"
                      R"("state": "Running", "remaining_secs": 0, "completed": 1, "worked_secs": 2712})"),
         [](Settings& s) {
             s.focus_style = pomodoro::FocusStyle::Flowtime;
             s.pomodoro = {pomodoro::Activity::Work, pomodoro::Phase::Work, pomodoro::PomodoroState::Running,
                           0, 1, pomodoro::SceneId::Visualizer, 2712};
         }},
        {"eight configs", with_members(configs(8)),
         [](Settings& s) { s.pomodoro_configs.fill({1, 2, 3, 4}); }},
        {"integer volume", with_members(R"("audio_volume": 1)"), [](Settings& s) { s.audio_volume = 1.0f; }},
        {"volume above one is kept for the caller to clamp", with_members(R"("audio_volume": 2.5)"),
         [](Settings& s) { s.audio_volume = 2.5f; }},
        {"volume with exponent", with_members(R"("audio_volume": 5E-1)"), [](Settings& s) { s.audio_volume = 0.5f; }},
        {"volume rounded to single precision", with_members(R"("audio_volume": 0.10000000000000001)"),
         [](Settings& s) { s.audio_volume = 0.1f; }},
        {"volume beyond the float range saturates", with_members(R"("audio_volume": -1e300)"),
         [](Settings& s) { s.audio_volume = -std::numeric_limits<float>::max(); }},
        {"unknown members at every level",
         with_members(R"("x": null, "timers": [{)" + std::string(kTimer) +
                      R"(, "colour": [null, {"a": {}}]}], "pomodoro_configs_v2": 3)"),
         [](Settings& s) { s.timers.push_back({1, "t", 60, 30, model::TimerState::Running, 0, ""}); }},
        {"escaped member names and labels",
         R"({"\u0061ctive_tab": 3, "timers": [{"id": 1, "label": "caf\u00e9 \ud83d\ude00 \"\\/", "total_secs": 60,)"
         R"( "remaining_secs": 30, "state": "Running", "created_at": 0}]})",
         [](Settings& s) {
             s.active_tab = 3;
             s.timers.push_back(
                 {1, "caf\xC3\xA9 \xF0\x9F\x98\x80 \"\\/", 60, 30, model::TimerState::Running, 0, ""});
         }},
        {"raw non-ASCII text", with_members(alarm_with("\"label\": \"\"", "\"label\": \"\xE6\x97\xA5\"")),
         [](Settings& s) {
             model::Alarm a;
             a.id = 1;
             a.hour = 7;
             a.minute = 30;
             a.days = {true, false, false, false, false, false, true};
             a.enabled = true;
             a.label = "\xE6\x97\xA5";
             s.alarms.push_back(a);
         }},
    };
    // Builds the expectation from defaults, then reads. The ASSERT ends the test at the first
    // refused document, since there is nothing to compare; a mere difference lets the other cases
    // run.
    for (const auto& c : cases) {
        Settings expected;
        c.expect(expected);
        const auto read = read_document(c.text);
        ASSERT_TRUE(read.has_value()) << c.what << "\n" << c.text;
        EXPECT_EQ(*read, expected) << c.what;
    }
}

TEST(SettingsReader, RejectsTheWholeDocumentOnAnyFault) {
    std::string without_tab(kDefaultDocument);
    // Removes the member together with its comma, line break and the next line's indentation. What
    // remains is well-formed JSON, so the missing active_tab is the only reason to refuse it.
    without_tab.erase(without_tab.find("\"active_tab\""), std::string_view("\"active_tab\": 0,\n  ").size());
    std::string deep = "[";
    // Starts with one open bracket and adds 200 pairs, and the line after the loop closes the
    // first: 201 of each. The brackets balance, so the depth alone is at fault.
    for (int i = 0; i < 200; ++i) deep = "[" + deep + "]";
    deep += "]";

    // Each text is meant to have one fault, so that a case cannot pass for another reason. Many
    // faults sit in an unknown member "x", which shows that skipped values are still checked for
    // UTF-8, escapes, duplicates and depth. Integers are judged by form as well as range: 7.0 and
    // 1e3 are refused although their values are whole, and 4294967296 is the first value past 32
    // bits. An optional member may be absent, but not null.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        // Not exactly one JSON object.
        {"empty text", ""},
        {"white space only", " \n\t "},
        {"byte-order mark", "\xEF\xBB\xBF" + std::string(kDefaultDocument)},
        {"null", "null"},
        {"array", "[{\"active_tab\": 0}]"},
        {"number", "0"},
        {"two values", R"({"active_tab": 0} {"active_tab": 1})"},
        {"trailing comma", R"({"active_tab": 0,})"},
        {"comment", "{\"active_tab\": 0 /* tab */}"},
        {"single quotes", "{'active_tab': 0}"},
        {"cut short", std::string(kDefaultDocument.substr(0, kDefaultDocument.size() / 2))},
        {"missing final brace", std::string(kDefaultDocument.substr(0, kDefaultDocument.size() - 1))},
        {"nesting beyond the reader's limit", with_members("\"x\": " + deep)},
        // Text that is not valid UTF-8.
        {"stray byte in a string", with_members("\"x\": \"\xFF\"")},
        {"overlong encoding", with_members("\"x\": \"\xC0\xAF\"")},
        {"encoded surrogate", with_members("\"x\": \"\xED\xA0\x80\"")},
        {"lone surrogate escape", with_members(R"("x": "\ud800")")},
        {"raw control character in a string", with_members("\"x\": \"a\x01\"")},
        // Duplicate member names, at any level.
        {"duplicate at the top", R"({"active_tab": 0, "active_tab": 0})"},
        {"duplicate through an escape", R"({"active_tab": 0, "audio_muted": true, "audio_mut\u0065d": true})"},
        {"duplicate inside a timer", with_members("\"timers\": [{" + std::string(kTimer) + ", \"id\": 1}]")},
        {"duplicate inside an unknown member", with_members(R"("x": [{"a": 1, "b": 2, "a": 1}])")},
        // Required members.
        {"no active_tab", without_tab},
        {"pomodoro without completed",
         with_members(R"("pomodoro": {"activity": "Work", "phase": "Work", "state": "Idle", "remaining_secs": 1})")},
        {"timer without created_at",
         with_members(R"("timers": [{"id": 1, "label": "", "total_secs": 1, "remaining_secs": 1, "state": "Idle"}])")},
        {"alarm without vibrate",
         with_members(R"("alarms": [{"id": 1, "hour": 1, "minute": 1, "days": [false, false, false, false, false,)"
                      R"( false, false], "enabled": true, "label": ""}])")},
        {"config without rounds_before_long",
         with_members(configs(8, R"({"work_secs": 1, "short_break_secs": 2, "long_break_secs": 3})"))},
        // Wrong counts.
        {"seven configs", with_members(configs(7))},
        {"nine configs", with_members(configs(9))},
        {"six days",
         with_members(R"("alarms": [{"id": 1, "hour": 1, "minute": 1, "days": [false, false, false, false, false,)"
                      R"( false], "enabled": true, "label": "", "vibrate": false}])")},
        {"eight days",
         with_members(R"("alarms": [{"id": 1, "hour": 1, "minute": 1, "days": [false, false, false, false, false,)"
                      R"( false, false, false], "enabled": true, "label": "", "vibrate": false}])")},
        // Integers out of their form or range.
        {"negative unsigned", R"({"active_tab": -1})"},
        {"hour -1", with_members(alarm_with("\"hour\": 7", "\"hour\": -1"))},
        {"hour 7.0", with_members(alarm_with("\"hour\": 7", "\"hour\": 7.0"))},
        {"integer with exponent", R"({"active_tab": 1e3})"},
        {"integer as string", R"({"active_tab": "0"})"},
        {"beyond 32 bits", with_members(timer_with("\"total_secs\": 60", "\"total_secs\": 4294967296"))},
        {"beyond 64 bits", R"({"active_tab": 0, "next_timer_id": 18446744073709551616})"},
        {"created_at beyond signed 64 bits",
         with_members(timer_with("\"created_at\": 0", "\"created_at\": 9223372036854775808"))},
        {"created_at below signed 64 bits",
         with_members(timer_with("\"created_at\": 0", "\"created_at\": -9223372036854775809"))},
        // Wrong JSON types, null included.
        {"null volume", with_members(R"("audio_volume": null)")},
        {"volume as string", with_members(R"("audio_volume": "0.8")")},
        {"null alarms", with_members(R"("alarms": null)")},
        {"null pomodoro", with_members(R"("pomodoro": null)")},
        {"null scene", with_members("\"pomodoro\": {" + std::string(kPomodoro) + ", \"scene\": null}")},
        {"boolean as number", with_members(R"("audio_muted": 0)")},
        {"days as numbers",
         with_members(R"("alarms": [{"id": 1, "hour": 1, "minute": 1, "days": [0, 0, 0, 0, 0, 0, 0],)"
                      R"( "enabled": true, "label": "", "vibrate": false}])")},
        {"label as number", with_members(timer_with("\"t\"", "5"))},
        {"negative id", with_members(timer_with("\"id\": 1", "\"id\": -1"))},
        {"timers as object", with_members("\"timers\": {" + std::string(kTimer) + "}")},
        {"record as array of values", with_members(R"("pomodoro": ["Work", "Work", "Idle", 1, 0, "Zen"])")},
        // Enumeration names.
        {"timer state in lower case", with_members(timer_with("\"Running\"", "\"running\""))},
        {"unknown scene", with_members("\"pomodoro\": {" + std::string(kPomodoro) + ", \"scene\": \"Forest\"}")},
        {"scene with spaces", with_members("\"pomodoro\": {" + std::string(kPomodoro) + ", \"scene\": \"Zen \"}")},
        {"display name instead of name", with_members(R"("pomodoro_chain": ["Deep work"])")},
        {"focus style in lower case", with_members(R"("focus_style": "flowtime")")},
        {"negative time worked", with_members("\"pomodoro\": {" + std::string(kPomodoro) + ", \"worked_secs\": -1}")},
        {"null in the chain", with_members(R"("pomodoro_chain": ["Work", null])")},
        {"name as an object", with_members(R"("pomodoro_chain": [{"Work": null}])")},
        {"phase name of another enumeration",
         with_members(R"("pomodoro": {"activity": "Work", "phase": "Reading", "state": "Idle", "remaining_secs": 1,)"
                      R"( "completed": 0})")},
    };
    for (const auto& c : cases) {
        // The result is empty even when most of the document is good; no partly filled Settings is
        // returned.
        EXPECT_FALSE(read_document(c.text).has_value()) << c.what << "\n" << c.text;
    }
}

// Alarms and timers carry their sound; alarms their snooze and ring lengths, brought into 1..60 as
// they are read. A document written before these members existed reads as it always did.
TEST(SettingsReader, SoundsAndLengthsOfMinutes) {
    // The extra members follow the last one of kAlarm directly, so a caller's text must begin with
    // a comma. A refused document gives nullopt, and the list is not touched then, so callers can
    // test for acceptance and for refusal.
    const auto alarm_of = [](const std::string& members) {
        const auto read = read_document(with_members(R"("alarms": [{)" + std::string(kAlarm) + members + "}]"));
        return read ? std::optional<model::Alarm>(read->alarms.at(0)) : std::nullopt;
    };
    const auto older = alarm_of("");
    ASSERT_TRUE(older.has_value());
    EXPECT_EQ(older->sound, "");
    EXPECT_EQ(older->snooze_minutes, 10u);
    EXPECT_EQ(older->ring_minutes, 10u);

    // Pairs the number in the document with the value after clamping: 0 rises to 1, 61 and the
    // 32-bit maximum fall to 60, and 1, 5 and 60 stay.
    const struct {
        const char* given;
        std::uint32_t read;
    } lengths[] = {{"0", 1}, {"1", 1}, {"5", 5}, {"60", 60}, {"61", 60}, {"4294967295", 60}};
    for (const auto& c : lengths) {
        // Gives both lengths the same number, so the limits are checked for each member in one
        // read.
        const auto alarm = alarm_of(std::string(R"(, "snooze_minutes": )") + c.given + R"(, "ring_minutes": )" + c.given);
        ASSERT_TRUE(alarm.has_value()) << c.given;
        EXPECT_EQ(alarm->snooze_minutes, c.read) << c.given;
        EXPECT_EQ(alarm->ring_minutes, c.read) << c.given;
    }
    // Outside the integer form of a count the document is rejected, as for every count.
    for (const char* bad : {"-1", "5.5", "\"5\"", "null"}) {
        EXPECT_FALSE(alarm_of(std::string(R"(, "snooze_minutes": )") + bad).has_value()) << bad;
    }

    Settings s;
    model::Alarm alarm = weekday_alarm();
    alarm.sound = "/home/ana/Music/morning \"birds\".flac";
    // Both lengths must lie within 1 to 60 here. A value outside would be clamped on reading, and
    // the comparison with the original would fail.
    alarm.snooze_minutes = 5;
    alarm.ring_minutes = 60;
    s.alarms.push_back(alarm);
    model::Timer timer = paused_timer();
    timer.sound = "marimba";
    s.timers.push_back(timer);
    EXPECT_EQ(read_document(write_document(s)), s);
    // A sound given in the document must reach the timer; it is appended after created_at, the
    // last member of kTimer.
    const auto timer_read = read_document(with_members(timer_with("\"created_at\": 0", "\"created_at\": 0, \"sound\": \"harp\"")));
    ASSERT_TRUE(timer_read.has_value());
    EXPECT_EQ(timer_read->timers.at(0).sound, "harp");
}

// Numbers of any size are valid JSON: the volume saturates, unknown members skip them, integer
// members reject what is beyond their range.
TEST(SettingsReader, NumbersOfAnySize) {
    // A 1 and 399 sevens, about 1.8e399, far past the largest double (about 1.8e308). Parsing it
    // as a double fails or gives infinity, so the reader has to handle that outcome.
    const std::string digits400 = "1" + std::string(399, '7');
    constexpr float kLargest = std::numeric_limits<float>::max();
    const struct {
        const char* what;
        std::string number;
        // The float expected after saturation. Its sign matters for zeros too: a tiny negative
        // number becomes -0.0.
        float volume;
    } volumes[] = {
        {"beyond a double", "1e400", kLargest},
        {"below minus a double", "-1e400", -kLargest},
        {"400 digits", digits400, kLargest},
        {"400 digits with a fraction", digits400 + "." + digits400, kLargest},
        {"negative with 400 digits", "-" + digits400, -kLargest},
        {"exponent of 25 digits", "2E+9999999999999999999999999", kLargest},
        {"below the smallest double", "1e-400", 0.0f},
        {"negative exponent of 25 digits", "-3e-9999999999999999999999999", -0.0f},
        {"exponent with 20 leading zeros", "1e-000000000000000000001", 0.1f},
        {"tiny digits times a huge power", "0." + std::string(400, '0') + "25e401", 2.5f},
        {"beyond a float, within a double", "1e39", kLargest},
    };
    // Size is judged from digits and exponent together. In the mixed case 400 zeros and then 25
    // after the point make 2.5e-401, and the exponent 401 brings that to 2.5; digits or exponent
    // taken alone would suggest 0 or saturation. Likewise, leading zeros in an exponent do not
    // make it large: 1e-0…01 is 0.1.
    for (const auto& c : volumes) {
        const auto read = read_document(with_members("\"audio_volume\": " + c.number));
        ASSERT_TRUE(read.has_value()) << c.what;
        EXPECT_EQ(read->audio_volume, c.volume) << c.what;
        // Needed besides the equality check, because -0.0f == 0.0f holds and would hide a lost
        // sign.
        EXPECT_EQ(std::signbit(read->audio_volume), std::signbit(c.volume)) << c.what;
    }

    const std::string huge[] = {"1e400", "-1e400", digits400, "-" + digits400, "1e-400", "1E+99999999999999999999"};
    for (const std::string& number : huge) {
        // Tries the number at the top level, inside nested containers and within a known record.
        // Its value is not needed there, so its size must not cause a refusal.
        for (const std::string& text :
             {with_members("\"x\": " + number), with_members("\"x\": [1, {\"y\": [" + number + "]}]"),
              with_members(timer_with("\"created_at\": 0", "\"created_at\": 0, \"x\": " + number))}) {
            EXPECT_TRUE(read_document(text).has_value()) << "skipped in an unknown member: " << text;
        }
        // The same numbers in places of different width and sign: active_tab, a 64-bit id, the
        // signed created_at, an hour and a config length. Integers are not saturated as the volume
        // is. 1e-400 is refused here too, since an exponent is not an integer form.
        for (const std::string& text :
             {"{\"active_tab\": " + number + "}", with_members(timer_with("\"id\": 1", "\"id\": " + number)),
              with_members(timer_with("\"created_at\": 0", "\"created_at\": " + number)),
              with_members(alarm_with("\"hour\": 7", "\"hour\": " + number)),
              with_members(configs(8, "{\"work_secs\": " + number +
                                          ", \"short_break_secs\": 2, \"long_break_secs\": 3, \"rounds_before_long\": 4}"))}) {
            EXPECT_FALSE(read_document(text).has_value()) << "out of an integer member's range: " << text;
        }
    }

    // Numbers must still have the form JSON gives them, wherever they stand.
    for (const char* bad : {"01", "1.", ".5", "-", "+1", "1e", "1e+", "1.2.3", "0x10", "1e400x", "Infinity",
                            "-Infinity", "NaN", "1_000", "--1", "1.e5", "-.5"}) {
        // The skipped member and the volume get the same malformed text, so skipping a value
        // cannot be laxer about its form than reading it. "1e400x" shows that a huge number does
        // not hide what follows it.
        EXPECT_FALSE(read_document(with_members(std::string("\"x\": ") + bad)).has_value()) << bad;
        EXPECT_FALSE(read_document(with_members(std::string("\"audio_volume\": ") + bad)).has_value()) << bad;
    }
}

// Loops over the lists of activities, scenes and animations, then spot-checks the other
// enumerations by name. The names are part of the stored text: renaming one makes documents that
// hold the old name unreadable as a whole.
TEST(SettingsEnumNames, NamesReadBackAndMatchExactly) {
    for (pomodoro::Activity a : pomodoro::kAllActivities) {
        // The lookup returns an optional, so a value without a usable name compares unequal and
        // fails here.
        EXPECT_EQ(settings::enum_from_name<pomodoro::Activity>(settings::enum_name(a)), a);
    }
    for (pomodoro::SceneId s : pomodoro::kAllScenes) {
        EXPECT_EQ(settings::enum_from_name<pomodoro::SceneId>(settings::enum_name(s)), s);
    }
    for (pomodoro::SceneAnimation a : pomodoro::kAllSceneAnimations) {
        EXPECT_EQ(settings::enum_from_name<pomodoro::SceneAnimation>(settings::enum_name(a)), a);
    }
    // Fixed strings are needed as well as the loops: a name that was wrong in both directions
    // would still read back to its own value.
    EXPECT_EQ(settings::enum_name(pomodoro::SceneAnimation::WhileRunning), "WhileRunning");
    EXPECT_EQ(settings::enum_name(pomodoro::Activity::DeepWork), "DeepWork");
    EXPECT_EQ(settings::enum_name(pomodoro::Phase::ShortBreak), "ShortBreak");
    EXPECT_EQ(settings::enum_name(model::TimerState::Finished), "Finished");
    EXPECT_EQ(settings::enum_from_name<model::TimerState>("Paused"), model::TimerState::Paused);
    // Lookup is separate for each enumeration: "Finished" is a timer state but not a pomodoro
    // state, so it gives nullopt.
    EXPECT_EQ(settings::enum_from_name<pomodoro::PomodoroState>("Finished"), std::nullopt);
    // Case must match, and an empty name finds nothing instead of falling back to the first value.
    EXPECT_EQ(settings::enum_from_name<pomodoro::Phase>("work"), std::nullopt);
    EXPECT_EQ(settings::enum_from_name<pomodoro::Activity>(""), std::nullopt);
}

}  // namespace
