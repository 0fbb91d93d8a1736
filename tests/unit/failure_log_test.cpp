#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/failure_log.h"

namespace {

using Lines = std::vector<std::string>;

TEST(FailureLog, EachCauseIsToldOnceUntilTheSameThingSucceeds) {
    Lines lines;
    diagnostics::FailureLog log([&](const std::string& line) { lines.push_back(line); });
    for (int frame = 0; frame < 100; ++frame) {
        log.failed("settings not saved to /x", "cannot write it: No space left on device");
    }
    EXPECT_EQ(lines, (Lines{"vesperly: settings not saved to /x: cannot write it: No space left on device"}));

    // Another cause of the same failure is news; so is another failing thing.
    log.failed("settings not saved to /x", "cannot write it: Read-only file system");
    log.failed("the sound device \"hw:0\" cannot be opened", "Device or resource busy");
    log.failed("settings not saved to /x", "cannot write it: No space left on device");
    EXPECT_EQ(lines.size(), 3u);

    // A success of something else changes nothing; its own success makes a failure news again.
    log.succeeded("the sound device \"hw:0\" cannot be opened");
    log.failed("settings not saved to /x", "cannot write it: Read-only file system");
    EXPECT_EQ(lines.size(), 3u);
    log.succeeded("settings not saved to /x");
    log.failed("settings not saved to /x", "cannot write it: No space left on device");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], lines[0]);
}

}  // namespace
