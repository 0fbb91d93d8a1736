// While the user works: other media players paused and played again, other programs'
// notifications held back, against a private session bus with fake players (one playing, one
// paused) and fake notification services of Plasma's, GNOME Shell's and a plain kind.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bus_monitor.h"
#include "desktop/child_process.h"
#include "desktop/focus_aids.h"
#include "desktop/media_players.h"
#include "desktop/notification_quiet.h"
#include "pomodoro/engine.h"
#include "private_bus.h"

namespace {

using namespace std::chrono_literals;
using desktop::MediaPlayers;
using desktop::NotificationQuiet;
using nlohmann::json;
using testing_support::FakeService;
using testing_support::pump_until;

// The fake's own name on the bus, where the tests read its log and change its players.
constexpr const char* kFocus = "test.vesperly.Focus";

class FocusTest : public testing_support::OnPrivateBus {
protected:
    // The unique name of the connection that the classes under test send on, to be compared with
    // the senders in the log.
    std::string me() {
        const char* name = nullptr;
        sd_bus_get_unique_name(bus().get(), &name);
        return name != nullptr ? name : "";
    }
    json log() { return json::parse(asker_.ask(kFocus, "Log")); }
    // Maps each player's short name to the unique name of the connection that owns it, which
    // changes when the player starts again.
    json owners() { return json::parse(asker_.ask(kFocus, "Owners")); }
    // The calls in the log as "to method", in order.
    std::vector<std::string> calls() {
        std::vector<std::string> out;
        for (const json& entry : log()) out.push_back(entry["to"].get<std::string>() + " " + entry["method"].get<std::string>());
        return out;
    }
    // Pumps until every call has its answer. A failed ASSERT returns only from this helper, so
    // after a timeout the test is marked as failed but still goes on.
    void settle(MediaPlayers& players) {
        ASSERT_TRUE(pump_until(bus(), [&] { return players.pending() == 0; }));
    }
    // upkeep() is called in every round because the quiet moves on in steps; handling messages
    // alone would not bring it to rest.
    void settle(NotificationQuiet& quiet) {
        ASSERT_TRUE(pump_until(bus(), [&] {
            quiet.upkeep();
            return !quiet.settling();
        }));
    }
    void set_status(const char* player, const char* status) {
        asker_.ask(kFocus, "SetStatus", "ss", player, status);
    }
};

std::vector<std::string> without(std::vector<std::string> calls, const std::string& call) {
    std::erase(calls, call);
    return calls;
}

TEST_F(FocusTest, PausesThePlayerThatPlaysAndPlaysExactlyItAgain) {
    FakeService fake("focus:plain");
    ASSERT_TRUE(fake.ready());
    MediaPlayers players(bus());

    players.pause_playing();
    settle(players);
    const std::vector<std::string> paused = calls();
    // Both are asked (in either order); only the one that played is paused, after its answer.
    ASSERT_EQ(paused.size(), 3u) << log().dump();
    // The two questions may arrive in either order, so beta's is taken out before the rest is
    // compared in order.
    EXPECT_EQ(without(paused, "beta Get PlaybackStatus"),
              (std::vector<std::string>{"alpha Get PlaybackStatus", "alpha Pause"}));
    for (const json& entry : log()) EXPECT_EQ(entry["sender"], me());
    // What is kept is the unique name of the player's connection, which tells this run of the
    // player from a later one under the same name.
    EXPECT_EQ(players.paused(), std::vector<std::string>{owners()["alpha"].get<std::string>()});

    players.resume_paused();
    settle(players);
    const std::vector<std::string> all = calls();
    // The first three calls belong to the pause. What follows shows that the status is asked again
    // before Play is sent, so a player that was moved in the meantime can be left alone.
    EXPECT_EQ(std::vector<std::string>(all.begin() + 3, all.end()),
              (std::vector<std::string>{"alpha Get PlaybackStatus", "alpha Play"}));
    EXPECT_EQ(log().back()["status"], "Paused");
    EXPECT_TRUE(players.paused().empty());
}

// A run of the program that hands over to another in the same process (on a new connection)
// hands over the players it paused: the new run plays exactly them again when the work ends.
TEST_F(FocusTest, PlayersAnEarlierRunPausedArePlayedAgainByTheRunThatTookOver) {
    FakeService fake("focus:plain");
    ASSERT_TRUE(fake.ready());
    std::vector<std::pair<std::string, std::string>> held;
    {
        // The inner block ends this object before its connection is dropped below; only the held
        // list is carried over.
        MediaPlayers earlier(bus());
        earlier.pause_playing();
        settle(earlier);
        held = earlier.held();
    }
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].second, owners()["alpha"].get<std::string>());
    opened_ = {};  // the earlier run's connection goes
    desktop::Bus::Opened next = desktop::Bus::open_session(std::chrono::seconds(1));
    ASSERT_TRUE(next.bus.has_value());
    MediaPlayers later(*next.bus);
    later.hold(held);
    EXPECT_TRUE(later.holding());
    later.pause_playing();  // work goes on: nothing more is paused
    later.resume_paused();
    // settle() pumps the fixture's connection, which has been given up, so the new one is pumped
    // here directly.
    ASSERT_TRUE(pump_until(*next.bus, [&] { return later.pending() == 0; }));
    const std::vector<std::string> all = calls();
    EXPECT_EQ(std::vector<std::string>(all.end() - 2, all.end()),
              (std::vector<std::string>{"alpha Get PlaybackStatus", "alpha Play"}))
        << log().dump();
    // The only Pause is the earlier run's: pause_playing() on the new run, which already held a
    // player, sent none.
    EXPECT_EQ(std::count(all.begin(), all.end(), "alpha Pause"), 1);
    const char* unique = nullptr;
    sd_bus_get_unique_name(next.bus->get(), &unique);
    EXPECT_EQ(log().back()["sender"], std::string(unique != nullptr ? unique : "")) << "played by the run that took over";
}

TEST_F(FocusTest, PlayersTheUserMovedOrThatChangedHandsOrCameLaterAreLeftAlone) {
    struct Case {
        const char* what;
        const char* control;  // what happens while the player is paused for work
        const char* argument;
    };
    const Case cases[] = {
        {"the user played it again", "SetStatus", "Playing"},
        {"the user stopped it", "SetStatus", "Stopped"},
        {"it quit and started again", "Restart", nullptr},
    };
    // Each round starts a new fake, so the log and the players begin afresh and a count of 0
    // refers to this case alone.
    for (const Case& c : cases) {
        FakeService fake("focus:plain");
        ASSERT_TRUE(fake.ready());
        MediaPlayers players(bus());
        players.pause_playing();
        settle(players);
        ASSERT_EQ(players.paused().size(), 1u) << c.what;
        // Restart takes just the player's name, while SetStatus also takes the new status; a null
        // argument selects the first form.
        if (c.argument != nullptr) {
            asker_.ask(kFocus, c.control, "ss", "alpha", c.argument);
        } else {
            asker_.ask(kFocus, c.control, "s", "alpha");
        }
        asker_.ask(kFocus, "AddPlayer", "ss", "gamma", "Playing");  // appears during work

        players.resume_paused();
        settle(players);
        const std::vector<std::string> all = calls();
        EXPECT_EQ(std::count(all.begin(), all.end(), "alpha Play"), 0) << c.what << "\n" << log().dump();
        // The player that appeared during work is not even asked for its status: only players
        // paused for this work phase are looked at again.
        EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& s) { return s.starts_with("gamma"); }), 0)
            << c.what;
        // beta was already paused when work began, so the program did not pause it and must not
        // start it.
        EXPECT_EQ(std::count(all.begin(), all.end(), "beta Play"), 0) << c.what;
    }
}

TEST_F(FocusTest, WorkPausedBeforeThePlayersAnsweredPausesNothing) {
    FakeService fake("focus:plain");
    ASSERT_TRUE(fake.ready());
    MediaPlayers players(bus());
    players.pause_playing();
    // Called before the bus was pumped, so no player has answered yet. The pause is dropped
    // altogether: not even a question about the status reaches the players.
    players.resume_paused();
    settle(players);
    EXPECT_TRUE(calls().empty()) << log().dump();

    // And work that starts again before the players were played again keeps them paused.
    players.pause_playing();
    settle(players);
    players.resume_paused();
    // Follows the resume with no pumping in between, so alpha has not been played yet. It has to
    // stay paused and stay on the list, or nothing would play it when this work phase ends.
    players.pause_playing();
    settle(players);
    const std::vector<std::string> all = calls();
    EXPECT_EQ(std::count(all.begin(), all.end(), "alpha Play"), 0) << log().dump();
    EXPECT_EQ(players.paused().size(), 1u);
}

TEST_F(FocusTest, PlasmaHoldsNotificationsThroughItsInhibitions) {
    FakeService fake("focus:inhibitions");
    ASSERT_TRUE(fake.ready());
    NotificationQuiet quiet(bus(), failures_, {}, false);
    // Creating the object asks nothing; which way the desktop offers is found out at the first
    // hold().
    EXPECT_EQ(quiet.way(), NotificationQuiet::Way::Unknown);

    quiet.hold();
    settle(quiet);
    EXPECT_EQ(quiet.way(), NotificationQuiet::Way::Inhibitions);
    EXPECT_EQ(calls(), (std::vector<std::string>{"notifications GetCapabilities", "notifications Inhibit"}));
    // The name and the reason that the service receives with the inhibition.
    EXPECT_EQ(log()[1]["arguments"], json({"vesperly", "Focus time"}));

    quiet.release();
    EXPECT_FALSE(quiet.lifting()) << "UnInhibit is queued before anything sent after it";
    settle(quiet);
    ASSERT_EQ(log().size(), 3u);
    EXPECT_EQ(log()[2]["method"], "UnInhibit");
    // The number given back is the one the fake handed out for this inhibition. The next one is 9,
    // so the arguments show that each release returns its own.
    EXPECT_EQ(log()[2]["arguments"], json({8}));

    // Released before the service answered: the inhibition it then hands out is given back.
    quiet.hold();
    quiet.release();
    // There is no number to give back yet, so the release stays open until the answer to Inhibit
    // arrives.
    EXPECT_TRUE(quiet.lifting());
    settle(quiet);
    const std::vector<std::string> all = calls();
    // The first three calls are skipped. GetCapabilities does not come again, because the way
    // found at the first hold() is remembered.
    EXPECT_EQ(std::vector<std::string>(all.begin() + 3, all.end()),
              (std::vector<std::string>{"notifications Inhibit", "notifications UnInhibit"}));
    EXPECT_EQ(log().back()["arguments"], json({9}));
    EXPECT_TRUE(said_.empty());
}

TEST_F(FocusTest, WithoutAWayTheQuietIsNotAvailable) {
    // The plain service is asked for its capabilities and then for who it is, and neither offers a
    // way. With no service at all, nothing reaches the fake's log.
    const struct {
        const char* kind;
        std::vector<std::string> calls;
    } cases[] = {
        {"focus:plain", {"notifications GetCapabilities", "notifications GetServerInformation"}},
        {"focus:none", {}},
    };
    for (const auto& c : cases) {
        FakeService fake(c.kind);
        ASSERT_TRUE(fake.ready());
        NotificationQuiet quiet(bus(), failures_, {}, false);
        quiet.hold();
        settle(quiet);
        EXPECT_EQ(quiet.way(), NotificationQuiet::Way::None) << c.kind;
        EXPECT_FALSE(quiet.banners_held());
        // A release with nothing held must add no call, which the comparison of the whole log
        // below checks.
        quiet.release();
        settle(quiet);
        EXPECT_EQ(calls(), c.calls) << c.kind;
    }
}

// GNOME: gsettings with its keyfile back end in a folder of the test's own.
class GnomeBannersTest : public FocusTest {
protected:
    void SetUp() override {
        // The base class comes first, since the bus it sets up is needed by everything that
        // follows.
        FocusTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "vesperly-gsettings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Set in the test's own environment, which both the helper the quiet starts and the
        // gsettings calls made here take over. Both then work on the keyfile in dir_ and not on
        // the settings of whoever runs the tests.
        setenv("GSETTINGS_BACKEND", "keyfile", 1);
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("GSETTINGS_BACKEND");
        unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // Runs the real gsettings with a limit of 5 seconds. The text for a failed start equals no
    // expected value, so the comparison fails and shows it.
    std::string gsettings(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"gsettings"};
        argv.insert(argv.end(), args.begin(), args.end());
        auto child = desktop::ChildProcess::start(argv, 5s);
        if (!child) return "not started";
        child->wait();
        return child->output();
    }
    // The output keeps its line break, which is why the tests compare with "true\n" and "false\n".
    std::string banners() { return gsettings({"get", "org.gnome.desktop.notifications", "show-banners"}); }
    void set_banners(const char* value) { gsettings({"set", "org.gnome.desktop.notifications", "show-banners", value}); }

    std::filesystem::path dir_;
};

TEST_F(GnomeBannersTest, BannersGoOffForWorkOnceKeptAndComeBackAfterwards) {
    FakeService fake("focus:gnome");
    ASSERT_TRUE(fake.ready());
    // Besides the starting value, this shows that gsettings and the schema are there; otherwise
    // the later checks would mean little.
    ASSERT_EQ(banners(), "true\n");
    NotificationQuiet quiet(bus(), failures_, {}, false);

    quiet.hold();
    // Stops at the first moment banners_held() is true, which comes before the banners are
    // switched off. The caller can store that fact in between, and if the program is killed during
    // work, the next run knows that it has to switch them on again.
    ASSERT_TRUE(pump_until(bus(), [&] {
        quiet.upkeep();
        return quiet.banners_held();
    }));
    EXPECT_EQ(quiet.way(), NotificationQuiet::Way::GnomeBanners);
    EXPECT_EQ(calls(), (std::vector<std::string>{"notifications GetCapabilities", "notifications GetServerInformation"}));
    EXPECT_EQ(banners(), "true\n") << "switched off only at the step after the caller kept banners_held";
    settle(quiet);
    EXPECT_EQ(banners(), "false\n");

    quiet.release();
    // Switching the banners on needs a run of the helper, so unlike UnInhibit it is not finished
    // when release() returns.
    EXPECT_TRUE(quiet.lifting());
    settle(quiet);
    EXPECT_FALSE(quiet.lifting());
    EXPECT_FALSE(quiet.banners_held());
    EXPECT_EQ(banners(), "true\n");
    EXPECT_TRUE(said_.empty());
}

TEST_F(GnomeBannersTest, BannersTheUserHadOffStayOff) {
    FakeService fake("focus:gnome");
    ASSERT_TRUE(fake.ready());
    set_banners("false");
    NotificationQuiet quiet(bus(), failures_, {}, false);
    quiet.hold();
    settle(quiet);
    // Nothing was changed, so nothing is marked as held. That is what keeps release() from
    // switching on banners the user wants off.
    EXPECT_FALSE(quiet.banners_held());
    quiet.release();
    settle(quiet);
    EXPECT_EQ(banners(), "false\n");
}

TEST_F(GnomeBannersTest, BannersLeftOffByAnEarlierRunComeBackAtTheFirstStep) {
    FakeService fake("focus:gnome");
    ASSERT_TRUE(fake.ready());
    set_banners("false");  // the earlier run was killed during work
    {
        // The last argument says that an earlier run switched the banners off and did not switch
        // them on again. There is work to do from the start, so settling() is true before any
        // hold().
        NotificationQuiet quiet(bus(), failures_, {}, true);
        EXPECT_TRUE(quiet.settling());
        settle(quiet);
        EXPECT_FALSE(quiet.banners_held());
        EXPECT_EQ(banners(), "true\n");
    }
    EXPECT_TRUE(calls().empty()) << "no need to look for the way: the document said";

    // Still at work when the program starts again: they stay off until work ends.
    set_banners("false");
    NotificationQuiet quiet(bus(), failures_, {}, true);
    // Called before the first upkeep(), so the pending switch back on is dropped and the banners
    // are taken over as held for this work phase.
    quiet.hold();
    settle(quiet);
    EXPECT_EQ(banners(), "false\n");
    EXPECT_TRUE(quiet.banners_held());
    quiet.release();
    // The program ends now: switching them on is waited for.
}

TEST_F(GnomeBannersTest, AHelperThatFailsLeavesTheDocumentsWordAndSaysSoOnce) {
    // The path leads to no program, so the attempt to switch the banners on again is bound to
    // fail.
    NotificationQuiet quiet(bus(), failures_, {.gsettings = "/nonexistent/gsettings"}, true);
    settle(quiet);
    EXPECT_TRUE(quiet.banners_held()) << "kept for the next start";
    EXPECT_FALSE(quiet.settling()) << "not tried again at every step";
    // One message for the whole run of steps in settle(), because the failed attempt is not
    // repeated.
    ASSERT_EQ(said_.size(), 1u);
    EXPECT_EQ(said_[0], "vesperly: GNOME's notification banners were not switched on again: "
                        "/nonexistent/gsettings failed");
}

// The cycle and the focus aids as the frame drives them: after each thing the user or the clock
// does, keep() is told what is wanted, and the bus is let settle.
class FocusCycle {
public:
    FocusCycle(desktop::Bus& bus, diagnostics::FailureLog& failures, bool switches)
        : bus_(bus), aids_(bus, failures, {}, false), switches_(switches) {
        // Three seconds is just the time that run_out() advances, so one call of it ends a work
        // phase that has just begun.
        configs_[0].work_secs = 3;  // a work phase that runs out soon
    }
    void start_pause() { step([&] { pomodoro::start_pause(p_, configs_); }); }
    void skip() { step([&] { pomodoro::skip_phase(p_, configs_, false); }); }
    void reset() { step([&] { pomodoro::reset_cycle(p_, configs_); }); }
    void run_out() { step([&] { pomodoro::advance(p_, configs_, false, 3); }); }

private:
    template <typename Act>
    void step(Act act) {
        act();
        // False while paused, during a break and in an idle work phase, so each of these ends the
        // hold in the same way.
        const bool works = pomodoro::work_runs(p_);
        // The first two wishes hold only while work runs, the third whenever the switches are on.
        // With the switches off all three are false, whatever the phase.
        const desktop::FocusAids::Wanted wanted{works && switches_, works && switches_, switches_};
        pump_until(bus_, [&] {
            // Repeated in each round with the same wishes, because keep() also moves unfinished
            // steps on. The wait ends when neither the aids nor the players have anything open, so
            // the calls of one step are all logged before the next begins.
            aids_.keep(wanted);
            return !aids_.settling() && aids_.players().pending() == 0;
        });
    }

    desktop::Bus& bus_;
    desktop::FocusAids aids_;
    bool switches_;
    pomodoro::Pomodoro p_;
    pomodoro::Configs configs_ = pomodoro::default_configs();
};

// What each fake got, in order.
std::vector<std::string> to(const json& log, const std::string& target) {
    // Calls to different targets may interleave freely, so the order is compared for each target
    // by itself.
    std::vector<std::string> out;
    for (const json& entry : log) {
        if (entry["to"] == target) out.push_back(entry["method"].get<std::string>());
    }
    return out;
}

TEST_F(FocusTest, EveryWayAWorkPhaseStopsPlaysThePlayerAgainAndLetsNotificationsThrough) {
    FakeService fake("focus:inhibitions");
    ASSERT_TRUE(fake.ready());
    FocusCycle c(bus(), failures_, true);
    c.start_pause();  // work runs
    c.start_pause();  // paused
    c.start_pause();
    c.skip();         // to the break
    c.skip();         // back to an idle work phase: nothing runs
    c.start_pause();
    c.run_out();
    c.start_pause();  // the break runs: not work
    c.reset();        // an idle work phase
    c.start_pause();
    c.reset();

    const json seen = log();
    const std::vector<std::string> pause_then_play = {"Get PlaybackStatus", "Pause", "Get PlaybackStatus", "Play"};
    std::vector<std::string> alpha;
    // Work starts four times and is stopped in four ways: by a pause, a skip, running out and a
    // reset. Each round asks and pauses the player, then asks and plays it, which makes 16 calls.
    for (int i = 0; i < 4; ++i) alpha.insert(alpha.end(), pause_then_play.begin(), pause_then_play.end());
    EXPECT_EQ(to(seen, "alpha"), alpha) << seen.dump();
    EXPECT_EQ(to(seen, "beta"), std::vector<std::string>(4, "Get PlaybackStatus")) << "the paused player is only asked";
    // The capabilities are asked once and the answer is kept; then come four pairs of Inhibit and
    // UnInhibit, 9 calls in all.
    EXPECT_EQ(to(seen, "notifications"),
              (std::vector<std::string>{"GetCapabilities", "Inhibit", "UnInhibit", "Inhibit", "UnInhibit", "Inhibit",
                                        "UnInhibit", "Inhibit", "UnInhibit"}));
}

TEST_F(FocusTest, WithBothSwitchesOffNothingGoesOnTheBus) {
    FakeService fake("focus:inhibitions");
    ASSERT_TRUE(fake.ready());
    // Watches the connection of the classes under test from before the cycle is created, so
    // traffic from its construction would show as well.
    testing_support::BusMonitor monitor(me());
    ASSERT_TRUE(monitor.ready());
    {
        FocusCycle c(bus(), failures_, false);
        c.start_pause();
        c.start_pause();
        c.start_pause();
        c.skip();
        c.skip();
        c.start_pause();
        c.run_out();
        c.reset();
    }
    // The cycle is already destroyed here. Pumping for another 100 ms lets anything it left queued
    // go out before the monitor is read.
    pump_until(bus(), [] { return false; }, 100ms);
    EXPECT_EQ(monitor.seen(), std::vector<std::string>{});
    EXPECT_TRUE(calls().empty());

    // The monitor does see them once the switches are on: the players listed and asked, the one
    // playing paused, the service asked and its inhibition taken, and the answers to each.
    FocusCycle c(bus(), failures_, true);
    c.start_pause();
    std::vector<std::string> sent;
    for (const std::string& m : monitor.seen()) {
        if (m.starts_with("call ")) sent.push_back(m);
    }
    // The players and the notification service are asked side by side, so the order of the calls
    // is not fixed and they are sorted before comparing. The two Get calls are the status
    // questions to the two players.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"call Get", "call Get", "call GetCapabilities", "call Inhibit",
                                              "call ListNames", "call Pause"}));
}

}  // namespace
