/*
 * Checks the messages exchanged with the wake-up helper, then how a Keeper chooses among ways to
 * wake the machine. Request and answer texts are written and read back, and malformed requests
 * must be refused. The Keeper gets a list of makers in order of preference, makes a way when an
 * instant is first wanted, and moves on when one is absent or refuses. The fake ways record what
 * they are told in a Seen owned by the test, which can also change their standing between calls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "wake/helper_protocol.h"
#include "wake/keeper.h"

namespace {

using wake::Keeper;
using wake::Way;
namespace protocol = wake::protocol;

// ---- what the helper is told --------------------------------------------------------------------

constexpr std::int64_t kNow = 1'736'150'000;

TEST(WakeProtocol, ARequestIsReadOnlyWhenWellFormedAndWithinBounds) {
    struct Case {
        std::string text;
        // The outer optional tells whether the text is a request at all, the inner one whether it
        // names an instant; "off" is a valid request with an empty inner value.
        std::optional<std::optional<std::int64_t>> read;  // nullopt: not a request
    };
    // Many malformed texts carry kNow + 60, an instant that would be accepted, so their form alone
    // must get them refused. The length of 14 keeps the closing zero byte, which a plain C string
    // would drop.
    const std::vector<Case> cases = {
        {"at " + std::to_string(kNow + 60), std::optional<std::int64_t>(kNow + 60)},
        {"at " + std::to_string(kNow + protocol::kFurthestAhead), std::optional<std::int64_t>(kNow + protocol::kFurthestAhead)},
        {"off", std::optional<std::int64_t>()},
        {"at " + std::to_string(kNow), std::nullopt},  // not after now
        {"at " + std::to_string(kNow - 3600), std::nullopt},
        {"at " + std::to_string(kNow + protocol::kFurthestAhead + 1), std::nullopt},
        {"at 999999999999", std::nullopt},
        {"at 9999999999999999999999", std::nullopt},
        {"at -1", std::nullopt},
        {"at +1736150060", std::nullopt},
        {"at 01736150060", std::nullopt},
        {"at 1736150060 ", std::nullopt},
        {"at  1736150060", std::nullopt},
        {"at 1736150060\n", std::nullopt},
        {"at 0x67", std::nullopt},
        {"at ", std::nullopt},
        {"at", std::nullopt},
        {"AT 1736150060", std::nullopt},
        {"off ", std::nullopt},
        {"", std::nullopt},
        {std::string("at 1736150060\0", 14), std::nullopt},
        {"at " + std::string(40, '1'), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<protocol::Request> read = protocol::read_request(c.text, kNow);
        ASSERT_EQ(read.has_value(), c.read.has_value()) << '"' << c.text << '"';
        if (read) {
            EXPECT_EQ(read->at, *c.read) << c.text;
        }
    }
}

TEST(WakeProtocol, WhatTheProgramWritesTheHelperReads) {
    // kNow + 1 is the earliest instant a request may name, as kNow itself is refused above.
    for (const std::optional<std::int64_t> at : {std::optional<std::int64_t>(kNow + 1), std::optional<std::int64_t>()}) {
        const std::string text = protocol::request_text(at);
        EXPECT_LE(text.size(), protocol::kLongestMessage);
        const std::optional<protocol::Request> read = protocol::read_request(text, kNow);
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(read->at, at);
    }
    for (const protocol::Answer a : {protocol::Answer::Ready, protocol::Answer::Refused, protocol::Answer::Armed,
                                     protocol::Answer::Off, protocol::Answer::Invalid, protocol::Answer::Failed,
                                     protocol::Answer::Fired, protocol::Answer::ClockSet}) {
        EXPECT_EQ(protocol::read_answer(protocol::answer_text(a)), a);
    }
    EXPECT_FALSE(protocol::read_answer("ready\n").has_value());
}

// ---- choosing the way -----------------------------------------------------------------------------

// A way whose standing the test sets, and which keeps what it was told.
struct FakeWay : Way {
    struct Seen {
        std::vector<std::optional<std::int64_t>> told;
        Standing standing = Standing::Works;
        bool look = false;
        int made = 0;
    };
    explicit FakeWay(Seen& seen) : seen_(seen) { ++seen_.made; }
    void wake_at(std::optional<std::int64_t> at) override { seen_.told.push_back(at); }
    Standing standing() const override { return seen_.standing; }
    // Hands out the mark once and clears it, so a second take() finds nothing.
    bool take() override { return std::exchange(seen_.look, false); }

    // The Keeper owns the fake, so the record lives outside it. Each test declares its Seen before
    // the Keeper, which is therefore destroyed first.
    Seen& seen_;
};

Keeper::Maker maker(FakeWay::Seen& seen) {
    return [&seen] { return std::make_unique<FakeWay>(seen); };
}
// A maker that returns null stands for a way this machine does not have; the Keeper passes over
// it.
Keeper::Maker absent() {
    return [] { return std::unique_ptr<Way>(); };
}

using Told = std::vector<std::optional<std::int64_t>>;

TEST(WakeKeeper, UsesTheFirstWayThereAndTellsItOnlyOfChanges) {
    FakeWay::Seen own, plasma;
    Keeper keeper({absent(), maker(own), maker(plasma)});
    EXPECT_EQ(own.made, 0) << "no way is made before an instant is wanted";
    EXPECT_EQ(keeper.outlook(), Keeper::Outlook::Trying);
    keeper.wake_at(kNow + 60);
    EXPECT_EQ(keeper.outlook(), Keeper::Outlook::Wakes);
    keeper.wake_at(kNow + 60);
    keeper.wake_at(std::nullopt);
    keeper.wake_at(std::nullopt);
    // Four calls arrive as two: repeating the same instant, or the same lack of one, is not passed
    // on.
    EXPECT_EQ(own.told, (Told{kNow + 60, std::nullopt}));
    EXPECT_EQ(plasma.made, 0);
}

TEST(WakeKeeper, AWayThatRefusesGivesWayToTheNextWhichIsToldTheInstantWanted) {
    FakeWay::Seen plasma, helper;
    // While the first way has yet to answer, the Keeper waits for it and does not make the second.
    plasma.standing = Way::Standing::Trying;
    Keeper keeper({maker(plasma), maker(helper)});
    keeper.wake_at(kNow + 60);
    EXPECT_EQ(keeper.outlook(), Keeper::Outlook::Trying);
    EXPECT_EQ(helper.made, 0);

    plasma.standing = Way::Standing::Refused;  // its answer came over the bus
    // The changed standing is noticed in take(), which makes the next way and tells it the instant
    // already wanted, without a new wake_at().
    keeper.take();
    EXPECT_EQ(helper.made, 1);
    EXPECT_EQ(helper.told, (Told{kNow + 60}));
    EXPECT_EQ(keeper.outlook(), Keeper::Outlook::Wakes);

    helper.standing = Way::Standing::Refused;  // it ended
    keeper.take();
    EXPECT_EQ(keeper.outlook(), Keeper::Outlook::Cannot);
    keeper.wake_at(kNow + 120);  // nobody left to tell
    EXPECT_EQ(keeper.fd(), -1);
}

TEST(WakeKeeper, WithNoWayThereItCannot) {
    Keeper keeper({absent(), absent()});
    keeper.wake_at(kNow + 60);
    EXPECT_EQ(keeper.outlook(), Keeper::Outlook::Cannot);
    EXPECT_FALSE(keeper.take());
}

TEST(WakeKeeper, TellsWhenTheWakeUpFiredAndRenewsAndStartsOverOnRequest) {
    FakeWay::Seen plasma, helper;
    Keeper keeper({maker(plasma), maker(helper)});
    keeper.wake_at(kNow + 60);
    plasma.look = true;
    EXPECT_TRUE(keeper.take());
    EXPECT_FALSE(keeper.take());
    keeper.renew();
    // renew() repeats the instant although it has not changed, unlike wake_at(), which drops
    // repeats.
    EXPECT_EQ(plasma.told, (Told{kNow + 60, kNow + 60}));
    keeper.start_over();  // a new bus: the first way is made again
    EXPECT_EQ(plasma.made, 2);
    EXPECT_EQ(plasma.told.back(), kNow + 60);
    EXPECT_EQ(helper.made, 0);
}

}  // namespace
