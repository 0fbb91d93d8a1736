// The desktop's file chooser through the fake portal on a private session bus: what the program
// asks for, the answer it takes (only from the portal, only on its request), a cancel, and no
// portal at all or one that never answers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <thread>

#include "desktop/file_chooser.h"
#include "private_bus.h"

namespace {

using namespace std::chrono_literals;
using desktop::FileChoice;
using desktop::FileChooser;
using desktop::FileRequest;
using nlohmann::json;
using testing_support::FakeService;
using testing_support::pump_until;

// The bus name at which the tests also reach the fake itself, to read the calls it got and to tell
// it what to answer.
constexpr const char* kPortal = "org.freedesktop.portal.Desktop";

// The order counts: the filter sent to the portal is expected to list the two MIME types first and
// then the two patterns.
FileRequest sound_request() {
    return {"Choose a sound", "Choose", "Sound files", {"audio/flac", "audio/mpeg"}, {"*.flac", "*.mp3"}, ""};
}

class FileChooserTest : public testing_support::OnPrivateBus {
protected:
    json calls() { return json::parse(asker_.ask(kPortal, "Calls")); }
    // The version with one argument hides the one in the base class, so that one has to be named
    // in full.
    json calls_when(std::size_t n) { return OnPrivateBus::calls_when(kPortal, n); }
    // Pumps until the chooser has its answer.
    std::optional<FileChoice> answer(FileChooser& chooser, std::chrono::milliseconds within = 5s) {
        std::optional<FileChoice> got;
        // take_answer() hands an answer out only once, so the condition stores it in the same step
        // that finds it. Asking again after the pump would give nothing.
        pump_until(bus(), [&] { return (got = chooser.take_answer()).has_value(); }, within);
        return got;
    }
};

TEST_F(FileChooserTest, AsksForOneSoundFileAndTakesTheAnswerOfThePortalOnly) {
    FakeService portal("portal");
    ASSERT_TRUE(portal.ready());
    FileChooser chooser(bus());
    ASSERT_TRUE(chooser.open_file(sound_request()));
    EXPECT_TRUE(chooser.waiting());

    const json seen = calls_when(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["title"], "Choose a sound");
    const json& options = seen[0]["options"];
    EXPECT_EQ(options["multiple"], false);
    EXPECT_EQ(options["modal"], true);
    EXPECT_EQ(options["accept_label"], "Choose");
    // A filter is a name and a list of pairs, where 1 marks a MIME type and 0 a file name pattern.
    // The same filter is expected both in the list and as the current one.
    const json filter = json::array({"Sound files", json::array({json::array({1, "audio/flac"}), json::array({1, "audio/mpeg"}),
                                                                 json::array({0, "*.flac"}), json::array({0, "*.mp3"})})});
    EXPECT_EQ(options["filters"], json::array({filter}));
    EXPECT_EQ(options["current_filter"], filter);
    const std::string token = options["handle_token"];
    EXPECT_NE(seen[0]["path"].get<std::string>().find("/request/"), std::string::npos);
    // The request's path ends in the token the program chose, so the program can know the path
    // before the portal replies.
    EXPECT_TRUE(seen[0]["path"].get<std::string>().ends_with("/" + token));

    // Another client of the bus answers first, on the request's own path: not taken.
    ASSERT_EQ(asker_.ask(kPortal, "Impostor", "s", "file:///etc/shadow"), "true");
    // The condition is never true, so this pumps for the full 300 ms and gives the false answer
    // time to arrive before it is checked that nothing was taken.
    pump_until(bus(), [] { return false; }, 300ms);
    EXPECT_FALSE(chooser.take_answer().has_value());
    EXPECT_TRUE(chooser.waiting());

    // Code 0 means that the user chose. The address is decoded byte by byte: %20 becomes a space,
    // and %C3%A9 the two bytes of one accented letter in UTF-8.
    ASSERT_EQ(asker_.ask(kPortal, "Answer", "us", 0u, "file:///home/ana/Music/wake%20up%20%C3%A9t%C3%A9.flac"), "true");
    EXPECT_EQ(answer(chooser), (FileChoice{FileChoice::Kind::Chosen, "/home/ana/Music/wake up \xC3\xA9t\xC3\xA9.flac"}));
    EXPECT_FALSE(chooser.waiting());
    EXPECT_FALSE(chooser.take_answer().has_value()) << "given once";
}

TEST_F(FileChooserTest, ACancelledDialogChoosesNothingAndANewRequestClosesTheOldOne) {
    FakeService portal("portal");
    ASSERT_TRUE(portal.ready());
    FileChooser chooser(bus());
    ASSERT_TRUE(chooser.open_file(sound_request()));
    ASSERT_EQ(calls_when(1).size(), 1u);
    // Code 1 is the user's cancel. It gives an answer of its own kind with an empty path, so the
    // caller can tell it from a missing portal.
    ASSERT_EQ(asker_.ask(kPortal, "Answer", "us", 1u, ""), "true");
    EXPECT_EQ(answer(chooser), (FileChoice{FileChoice::Kind::Cancelled, ""}));

    ASSERT_TRUE(chooser.open_file(sound_request()));
    const json seen = calls_when(2);
    ASSERT_EQ(seen.size(), 2u);
    // Each request needs a token of its own; otherwise a late answer to the first could pass for
    // an answer to the second.
    EXPECT_NE(seen[0]["options"]["handle_token"], seen[1]["options"]["handle_token"]);
    pump_until(bus(), [] { return false; }, 100ms);  // the second request's reply
    // Opened while the second request is still unanswered, which is what makes the chooser close
    // that one.
    ASSERT_TRUE(chooser.open_file(sound_request()));
    json closed;
    pump_until(bus(), [&] { return (closed = json::parse(asker_.ask(kPortal, "ClosedRequests"))).size() == 1; });
    ASSERT_EQ(closed.size(), 1u);
    // Only the second request is closed: the first had already ended with its cancel.
    EXPECT_EQ(closed[0], seen[1]["path"]);
}

TEST_F(FileChooserTest, WithoutAPortalOrWithOneThatNeverAnswersNoChooserIsThere) {
    {
        FileChooser chooser(bus());
        // open_file() succeeds even with nobody there, because it only sends the request. That
        // there is no portal comes later, as an answer.
        ASSERT_TRUE(chooser.open_file(sound_request()));
        EXPECT_EQ(answer(chooser, 2s), (FileChoice{FileChoice::Kind::Unavailable, ""}));
    }
    FakeService silent("silent-portal");
    ASSERT_TRUE(silent.ready());
    // This portal takes the call and stays silent, so the chooser's own limit of 300 ms has to
    // produce the answer, well before the 3 seconds allowed below.
    FileChooser chooser(bus(), 300ms);
    ASSERT_TRUE(chooser.open_file(sound_request()));
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(answer(chooser, 3s), (FileChoice{FileChoice::Kind::Unavailable, ""}));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
}

// The path must be absolute, on this machine and fully decodable. An escaped slash decodes in
// either case of its digit, so "/a%2fb%2Fc" gives "/a/b/c". Refused are %00, since a path cannot
// hold a zero byte, an escape cut short as in "%4", and one that is not hexadecimal.
TEST(FileUri, OnlyLocalFilesGiveAPath) {
    const struct {
        const char* uri;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///home/ana/a.mp3", "/home/ana/a.mp3"},
        {"file://localhost/home/ana/a.mp3", "/home/ana/a.mp3"},
        {"file:///run/user/1000/doc/1a2b/Wake%20Up.ogg", "/run/user/1000/doc/1a2b/Wake Up.ogg"},
        {"file:///a%2fb%2Fc", "/a/b/c"},
        {"file://otherhost/a.mp3", std::nullopt},
        {"https://example.org/a.mp3", std::nullopt},
        {"file:relative.mp3", std::nullopt},
        {"file:///a%00b", std::nullopt},
        {"file:///a%4", std::nullopt},
        {"file:///a%zz", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(desktop::path_of_file_uri(c.uri), c.path) << c.uri;
}

}  // namespace
