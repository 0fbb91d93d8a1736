/*
 * Feeds argument lists to launch::parse_arguments and compares each result with a whole expected
 * Arguments value, or expects no value where the list must be refused. The small helpers build the
 * expected values from a default Arguments, so a field that a case doesn't set is checked to have
 * kept its default. The lists start at the first real argument, without a program name. The last
 * test holds the usage text and the parser to the limits of the hand-over option.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch/arguments.h"

namespace {

using launch::Arguments;
using launch::Command;
using launch::PomodoroAction;
using launch::StartAction;
using launch::StatusForm;

Arguments run() { return {}; }
// Takes its Arguments by value, so `change` edits a copy and must accept it by reference for the
// edit to reach the result.
Arguments with(Arguments a, auto change) {
    change(a);
    return a;
}
Arguments status(StatusForm form, bool follow) {
    Arguments a;
    a.command = Command::Status;
    a.form = form;
    a.follow = follow;
    return a;
}
Arguments pomodoro(PomodoroAction action) {
    Arguments a;
    a.command = Command::Pomodoro;
    a.pomodoro = action;
    return a;
}
Arguments command(Command c) {
    Arguments a;
    a.command = c;
    return a;
}

// Labels a failing case with its arguments joined by spaces. A null pointer needs its own text
// because appending one to a std::string is undefined. A list holding only "" reads "(none)", just
// like an empty list.
std::string shown(const std::vector<const char*>& args) {
    std::string text;
    for (const char* a : args) text += std::string(text.empty() ? "" : " ") + (a ? a : "(null)");
    return text.empty() ? "(none)" : text;
}

TEST(Arguments, EachWayToStartIsKnown) {
    const auto background = [](Arguments& a) { a.background = true; };
    const auto help = [](Arguments& a) { a.help = true; };
    struct Case {
        std::vector<const char*> args;
        Arguments parsed;
    };
    // Repeating an option, or asking for JSON in both spellings, parses like asking once, and
    // options may come in either order.
    const Case cases[] = {
        {{}, run()},
        {{"--background"}, with(run(), background)},
        {{"--background", "--background"}, with(run(), background)},
        {{"--help"}, with(run(), help)},
        {{"-h"}, with(run(), help)},
        {{"--new-timer"}, with(run(), [](Arguments& a) { a.start_action = StartAction::NewTimer; })},
        {{"--start-focus", "--start-focus"}, with(run(), [](Arguments& a) { a.start_action = StartAction::StartFocus; })},
        {{"status"}, status(StatusForm::Text, false)},
        {{"status", "--json"}, status(StatusForm::Json, false)},
        {{"status", "--format", "json", "--json"}, status(StatusForm::Json, false)},
        {{"status", "--follow"}, status(StatusForm::Text, true)},
        {{"status", "--follow", "--format", "waybar"}, status(StatusForm::Waybar, true)},
        {{"status", "--format=waybar", "--follow"}, status(StatusForm::Waybar, true)},
        {{"status", "--format", "text"}, status(StatusForm::Text, false)},
        {{"status", "--help"}, with(status(StatusForm::Text, false), help)},
        {{"pomodoro", "start"}, pomodoro(PomodoroAction::Start)},
        {{"pomodoro", "pause"}, pomodoro(PomodoroAction::Pause)},
        {{"pomodoro", "toggle"}, pomodoro(PomodoroAction::Toggle)},
        {{"pomodoro", "skip"}, pomodoro(PomodoroAction::Skip)},
        {{"pomodoro", "reset"}, pomodoro(PomodoroAction::Reset)},
        {{"pomodoro", "--help"}, with(pomodoro(PomodoroAction::Start), help)},
        {{"show"}, command(Command::Show)},
        {{"quit"}, command(Command::Quit)},
        // What the program passes itself as it executes itself anew.
        {{"--background", "--hand-over=5,0,12"}, with(run(), [](Arguments& a) {
             a.background = true;
             // The descriptors keep the order they were given in, and 0 is a valid one.
             a.hand_over = {5, 0, 12};
         })},
        {{"--hand-over=3", "--background"}, with(run(), [](Arguments& a) {
             a.background = true;
             a.hand_over = {3};
         })},
    };
    for (const Case& c : cases) {
        const auto parsed = launch::parse_arguments(c.args);
        // Ends the test at the first refused list, since the next line dereferences the optional.
        ASSERT_TRUE(parsed.has_value()) << shown(c.args);
        EXPECT_EQ(*parsed, c.parsed) << shown(c.args);
    }
}

TEST(Arguments, AnythingUnknownMissingOrContradictoryIsRefused) {
    // Many entries are one step away from an accepted list: two start choices that exclude each
    // other, a format without its value, or hand-over numbers with a sign, a leading zero, a stray
    // comma or too many digits for an int. A hand-over without --background is refused too.
    const std::vector<const char*> cases[] = {
        {"--bckground"},
        {"--background", "extra"},
        {""},
        {nullptr},
        {"-psn_0_1234"},
        {"--background", "--new-timer"},
        {"--new-timer", "--start-focus"},
        {"--background", "status"},
        {"Status"},
        {"status", "--json", "--format", "waybar"},
        {"status", "--format"},
        {"status", "--format", "xml"},
        {"status", "--format="},
        {"status", "--followed"},
        {"status", "now"},
        {"pomodoro"},
        {"pomodoro", "begin"},
        {"pomodoro", "start", "pause"},
        {"pomodoro", "start", "--json"},
        {"show", "--background"},
        {"quit", "now"},
        {"--hand-over=3"},
        {"--background", "--hand-over="},
        {"--background", "--hand-over=3,"},
        {"--background", "--hand-over=,3"},
        {"--background", "--hand-over=03"},
        {"--background", "--hand-over=-1"},
        {"--background", "--hand-over=+3"},
        {"--background", "--hand-over=3 4"},
        {"--background", "--hand-over=99999999999"},
        {"--background", "--hand-over=3", "--hand-over=4"},
        {"--new-timer", "--hand-over=3"},
        {"status", "--hand-over=3"},
    };
    for (const auto& args : cases) EXPECT_FALSE(launch::parse_arguments(args).has_value()) << shown(args);
}

TEST(Arguments, TheUsageNamesNothingOnlyTheProgramPassesItself) {
    EXPECT_EQ(launch::usage().find("hand-over"), std::string::npos);
    std::string many = "--hand-over=";
    // The loop includes the limit itself, so the list has one number more than kMaxHandedFds: a
    // limit of 2 would give "0,1,2". The numbers are otherwise well formed and distinct, which
    // leaves their count as the reason to refuse.
    for (int fd = 0; fd <= static_cast<int>(launch::kMaxHandedFds); ++fd) many += (fd > 0 ? "," : "") + std::to_string(fd);
    EXPECT_FALSE(launch::parse_arguments(std::vector<const char*>{"--background", many.c_str()}).has_value());
}

}  // namespace
