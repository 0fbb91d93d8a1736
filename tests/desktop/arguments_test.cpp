/*
 * Runs launch::parse_arguments over a table of argument lists and checks whether each is accepted
 * and which flags come out. One unknown or empty argument rejects the whole list, even next to a
 * known flag, while a repeated flag changes nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "launch/arguments.h"

namespace {

TEST(Arguments, BackgroundAndHelpAreKnownAndAnythingElseIsNot) {
    struct Case {
        std::vector<const char*> args;
        bool valid;
        bool background;
        bool help;
    };
    const Case cases[] = {
        {{}, true, false, false},
        {{"--background"}, true, true, false},
        {{"--background", "--background"}, true, true, false},
        {{"--help"}, true, false, true},
        {{"-h"}, true, false, true},
        {{"--bckground"}, false, false, false},
        {{"--background", "extra"}, false, false, false},
        {{""}, false, false, false},
        {{"-psn_0_1234"}, false, false, false},
    };
    for (const Case& c : cases) {
        const auto parsed = launch::parse_arguments(c.args);
        ASSERT_EQ(parsed.has_value(), c.valid) << (c.args.empty() ? "(none)" : c.args[0]);
        // A rejected list has no flags to compare, and the check above has already made sure that
        // the rejection was expected.
        if (!parsed) continue;
        EXPECT_EQ(parsed->background, c.background);
        EXPECT_EQ(parsed->help, c.help);
    }
}

}  // namespace
