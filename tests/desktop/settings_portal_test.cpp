// The settings portal client against a private session bus with the tests' fake portal: values
// read with ReadOne or the older Read, changes heard from the portal and from no one else, values
// of other kinds or sizes left out, a portal that never answers, one that starts anew.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "desktop/settings_portal.h"
#include "private_bus.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using desktop::SettingKey;
using desktop::SettingsPortal;
using desktop::SettingValue;
using testing_support::FakeService;
using testing_support::pump_until;

// The bus name the fake portal owns, under which its control methods are asked.
constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
const SettingKey kClockFormat{"org.gnome.desktop.interface", "clock-format"};
const SettingKey kAnimations{"org.gnome.desktop.interface", "enable-animations"};
const SettingKey kCursorSize{"org.gnome.desktop.interface", "cursor-size"};
const SettingKey kColourScheme{"org.freedesktop.appearance", "color-scheme"};
// This key and the two after it are expected to have no value: a text that is too long, a list,
// and a key the portal does not know.
const SettingKey kOverlong{"org.gnome.desktop.interface", "overlong"};
const SettingKey kListed{"org.gnome.desktop.interface", "listed"};
const SettingKey kUnknown{"org.gnome.desktop.interface", "no-such-key"};

// The order counts: the first four are the ones with values, and their changes are expected in
// this same order.
std::vector<SettingKey> every_key() { return {kClockFormat, kAnimations, kCursorSize, kColourScheme, kOverlong, kListed, kUnknown}; }

class SettingsPortalTest : public testing_support::OnPrivateBus {
protected:
    // Nothing pending means each read has ended, be it with a value, an error or a timeout. It
    // does not say that any value was found.
    bool settle(SettingsPortal& portal) {
        return pump_until(bus(), [&] { return portal.pending() == 0; });
    }
    // Asks the fake portal to change a setting to a text, as the desktop would.
    void change(const SettingKey& key, const char* text) {
        // The variant is passed as its content's type, "s", followed by the text. Anything but
        // "true" as the answer fails the test, so a change that was not made cannot pass for one
        // that was ignored.
        EXPECT_EQ(asker_.ask(kPortal, "Change", "ssv", key.name_space.c_str(), key.key.c_str(), "s", text), "true");
    }
};

// Shared by the tests of the newer and the older portal, which must give the same result whichever
// method was used for reading.
void expect_every_value(const SettingsPortal& portal) {
    EXPECT_EQ(portal.text(kClockFormat), "12h");
    EXPECT_EQ(portal.value(kAnimations), SettingValue(true));
    // Signed and unsigned numbers are kept apart: the cursor size is expected as a signed 64-bit
    // number, the colour scheme below as an unsigned one.
    EXPECT_EQ(portal.value(kCursorSize), SettingValue(std::int64_t{24}));
    EXPECT_EQ(portal.value(kColourScheme), SettingValue(std::uint64_t{1}));
    EXPECT_EQ(portal.value(kOverlong), std::nullopt) << "a text longer than the bound is left out";
    EXPECT_EQ(portal.value(kListed), std::nullopt) << "a list is no kind of ours";
    EXPECT_EQ(portal.value(kUnknown), std::nullopt);
}

TEST_F(SettingsPortalTest, ReadsEachWantedSettingWithoutWaiting) {
    FakeService fake("settings-portal");
    ASSERT_TRUE(fake.ready());
    const auto begin = Clock::now();
    SettingsPortal portal(bus(), every_key());
    EXPECT_LT(Clock::now() - begin, 50ms) << "making the client must not wait for the portal";
    // The bus has not been pumped since the client was made, so all seven reads are still open.
    EXPECT_EQ(portal.pending(), every_key().size());
    EXPECT_EQ(portal.text(kClockFormat), std::nullopt) << "nothing is known before the answers";

    ASSERT_TRUE(settle(portal));
    expect_every_value(portal);
    // The three keys left without a value are not reported as changes.
    EXPECT_EQ(portal.take_changes(), (std::vector<SettingKey>{kClockFormat, kAnimations, kCursorSize, kColourScheme}));
    EXPECT_TRUE(portal.take_changes().empty());
    // The quotes are part of the search, so "ReadOne" does not match and a call of the older
    // method would.
    EXPECT_EQ(asker_.ask(kPortal, "Reads").find("\"Read\""), std::string::npos) << "ReadOne is enough";
}

TEST_F(SettingsPortalTest, APortalOlderThanReadOneIsReadWithRead) {
    FakeService fake("settings-portal-old");
    ASSERT_TRUE(fake.ready());
    SettingsPortal portal(bus(), every_key());
    // A key whose ReadOne was refused has to stay pending until its Read is answered. Otherwise
    // this would return early and the values checked next would be missing.
    ASSERT_TRUE(settle(portal));
    expect_every_value(portal);
}

TEST_F(SettingsPortalTest, ChangesAreHeardFromThePortalAloneAndOnlyOfTheKindsRead) {
    FakeService fake("settings-portal");
    ASSERT_TRUE(fake.ready());
    // The cursor size is left out of the wanted settings, so that its change further down is one
    // of a setting nobody asked for.
    SettingsPortal portal(bus(), {kClockFormat, kAnimations});
    ASSERT_TRUE(settle(portal));
    // Drops the changes from the first reading, so that the checks below see only what comes after
    // it.
    portal.take_changes();

    change(kClockFormat, "24h");
    ASSERT_TRUE(pump_until(bus(), [&] { return portal.text(kClockFormat) == "24h"; }));
    EXPECT_EQ(portal.take_changes(), std::vector<SettingKey>{kClockFormat});

    // Another client of the bus says the setting changed: it has no business to.
    sd_bus* impostor = nullptr;
    ASSERT_GE(sd_bus_open_user(&impostor), 0);
    // Has the same path, interface, member and arguments as a real change and differs only in its
    // sender. The text is the old "12h", so believing it would show in the value.
    ASSERT_GE(sd_bus_emit_signal(impostor, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                 "SettingChanged", "ssv", kClockFormat.name_space.c_str(), kClockFormat.key.c_str(), "s",
                                 "12h"),
              0);
    // Flushes before closing, so that the signal is really sent.
    sd_bus_flush_close_unref(impostor);
    // Nothing is expected to happen, so the bus is simply pumped for 100 ms to give the signal
    // time to arrive.
    pump_until(bus(), [] { return false; }, 100ms);
    EXPECT_EQ(portal.text(kClockFormat), "24h") << "the impostor is not heard";
    // A change of a setting not wanted, and changes to a list or to an overlong text, are let go
    // too.
    change(kCursorSize, "32");
    // The variant holds a list of strings, and the 1 is its element count, ahead of the single
    // element "x".
    EXPECT_EQ(asker_.ask(kPortal, "Change", "ssv", kAnimations.name_space.c_str(), kAnimations.key.c_str(), "as", 1, "x"),
              "true");
    // One character over the bound, the shortest text that must be refused.
    change(kAnimations, std::string(SettingsPortal::kLongestText + 1, 'x').c_str());
    // The portal's own last change shows that everything before it has arrived.
    change(kClockFormat, "12h");
    // Signals from one sender arrive in order, so once this change is seen, the three before it
    // have been handled too.
    ASSERT_TRUE(pump_until(bus(), [&] { return portal.text(kClockFormat) == "12h"; }));
    EXPECT_EQ(portal.value(kAnimations), SettingValue(true)) << "a value of no kind of ours changes nothing";
    // Neither the unwanted cursor size nor the refused values of the animations setting may appear
    // here.
    EXPECT_EQ(portal.take_changes(), std::vector<SettingKey>{kClockFormat});
}

TEST_F(SettingsPortalTest, APortalThatNeverAnswersIsGivenUpWithinTheTimeGiven) {
    FakeService fake("settings-portal-silent");
    ASSERT_TRUE(fake.ready());
    const auto begin = Clock::now();
    // The last argument bounds the wait for an answer.
    SettingsPortal portal(bus(), {kClockFormat, kAnimations}, 200ms);
    ASSERT_TRUE(settle(portal));
    // The lower bound shows that the client really waited and was not refused at once. The 10 ms
    // below the limit allow for timer rounding.
    EXPECT_GE(Clock::now() - begin, 190ms);
    // Well below the 5 s after which pumping itself gives up, so it is the client's own limit that
    // ended the wait.
    EXPECT_LT(Clock::now() - begin, 2s);
    EXPECT_EQ(portal.value(kClockFormat), std::nullopt);
    EXPECT_TRUE(portal.take_changes().empty());
}

TEST_F(SettingsPortalTest, WithoutAPortalNothingIsSetAndAPortalStartedLaterIsRead) {
    SettingsPortal portal(bus(), {kClockFormat});
    // With no owner of the portal's name the read fails, and that too must bring pending() back to
    // 0.
    ASSERT_TRUE(settle(portal));
    EXPECT_EQ(portal.value(kClockFormat), std::nullopt);

    ::setenv("FAKE_CLOCK_FORMAT", "24h", 1);
    // The variable is set just around this start: the fake inherits a copy, and fakes started
    // later do not see it.
    FakeService fake("settings-portal");
    ::unsetenv("FAKE_CLOCK_FORMAT");
    ASSERT_TRUE(fake.ready());
    // The client was made before the portal existed and is not told of it by the test, so it has
    // to notice the new owner of the name and read again.
    ASSERT_TRUE(pump_until(bus(), [&] { return portal.text(kClockFormat) == "24h"; }));
    // And it is listened to: the new owner of the portal's name.
    change(kClockFormat, "12h");
    EXPECT_TRUE(pump_until(bus(), [&] { return portal.text(kClockFormat) == "12h"; }));
}

TEST_F(SettingsPortalTest, APortalStartedAnewIsReadAgainAndTheOneGoneKeepsItsValues) {
    // An optional lets the client be made inside the block, once the first portal is ready, and
    // still live on after that portal has ended.
    std::optional<SettingsPortal> portal;  // outlives the first portal
    {
        FakeService first("settings-portal");
        ASSERT_TRUE(first.ready());
        portal.emplace(bus(), std::vector<SettingKey>{kClockFormat});
        ASSERT_TRUE(settle(*portal));
        EXPECT_EQ(portal->text(kClockFormat), "12h");
    }
    // Gives the client time to learn that the portal has gone. The value it read must survive
    // that.
    pump_until(bus(), [] { return false; }, 200ms);
    EXPECT_EQ(portal->text(kClockFormat), "12h");

    ::setenv("FAKE_CLOCK_FORMAT", "24h", 1);
    FakeService second("settings-portal");
    ::unsetenv("FAKE_CLOCK_FORMAT");
    ASSERT_TRUE(second.ready());
    // The second portal starts with a different value, so seeing "24h" proves a new reading and
    // not the "12h" that was kept.
    EXPECT_TRUE(pump_until(bus(), [&] { return portal->text(kClockFormat) == "24h"; }));
}

}  // namespace
