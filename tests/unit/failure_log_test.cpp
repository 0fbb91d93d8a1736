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

// A run of the program that takes over from another in the same process knows what that one told.
TEST(FailureLog, WhatWasToldGoesOverToTheRunThatTakesOver) {
    Lines lines;
    diagnostics::FailureLog earlier([&](const std::string& line) { lines.push_back(line); });
    earlier.failed("settings not saved to /x", "No space left on device");
    earlier.failed("a sound did not play", "Device or resource busy");
    earlier.succeeded("a sound did not play");
    diagnostics::FailureLog later([&](const std::string& line) { lines.push_back(line); });
    for (const auto& [what, why] : earlier.told()) later.know_told(what, why);
    later.failed("settings not saved to /x", "No space left on device");
    later.failed("a sound did not play", "Device or resource busy");
    EXPECT_EQ(lines, (Lines{"vesperly: settings not saved to /x: No space left on device",
                            "vesperly: a sound did not play: Device or resource busy",
                            "vesperly: a sound did not play: Device or resource busy"}));
}

}  // namespace
