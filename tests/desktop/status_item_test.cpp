// The tray item against a private session bus with the tests' fake StatusNotifierWatcher, whose
// tray host reads the item (title, icon, tooltip, menu) and clicks it as a user would.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "desktop/status_item.h"
#include "private_bus.h"

namespace {

using namespace std::chrono_literals;
using desktop::Bus;
using desktop::StatusItem;
using desktop::TrayRequest;
using nlohmann::json;
using testing_support::FakeService;
using testing_support::pump_until;

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

class StatusItemTest : public testing_support::OnPrivateBus {
protected:
    // What the tray host read of the item, once it has.
    json seen(const StatusItem& item) {
        // The host is asked again on each turn until its answer has an entry under the item's
        // service name. Pumping bus() in between matters, since the item answers the host's reads
        // over that connection. If no entry ever comes, the result is a null json.
        json all;
        pump_until(bus(), [&] {
            all = json::parse(asker_.ask(kWatcher, "Seen"));
            return all.contains(item.service());
        });
        return all.value(item.service(), json());
    }
    // Waits for the first turn that yields something and returns all of that turn's requests, so a
    // click that raised two at once would fail the comparison. An empty result means none came in
    // time.
    std::vector<TrayRequest> requests_from(StatusItem& item) {
        std::vector<TrayRequest> requests;
        pump_until(bus(), [&] {
            for (TrayRequest r : item.take_requests()) requests.push_back(r);
            return !requests.empty();
        });
        return requests;
    }
};

TEST_F(StatusItemTest, RegistersAndTheTrayShowsItsIconTooltipAndMenu) {
    FakeService watcher("watcher");
    ASSERT_TRUE(watcher.ready());
    StatusItem item(bus(), failures_);
    // Set before the item has registered, so the host's first reading must already carry this
    // text.
    item.set_tooltip("Alarm 07:30");
    ASSERT_TRUE(pump_until(bus(), [&] { return item.registered(); }));

    const json items = json::parse(asker_.ask(kWatcher, "Items"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["service"], item.service());
    const json shown = seen(item);
    ASSERT_FALSE(shown.contains("error")) << shown.dump();
    EXPECT_EQ(shown["properties"]["Title"], "Vesperly");
    EXPECT_EQ(shown["properties"]["IconName"], "app.vesperly.Vesperly");
    EXPECT_EQ(shown["properties"]["Status"], "Active");
    EXPECT_EQ(shown["properties"]["ItemIsMenu"], false);
    // A StatusNotifierItem tooltip is a structure of icon name, pictures, title and text, so index
    // 2 is the title and index 3 the text.
    EXPECT_EQ(shown["properties"]["ToolTip"][2], "Vesperly");
    EXPECT_EQ(shown["properties"]["ToolTip"][3], "Alarm 07:30");
    ASSERT_EQ(shown["menu"].size(), 2u);
    EXPECT_EQ(shown["menu"][0]["label"], "Show Vesperly");
    EXPECT_EQ(shown["menu"][1]["label"], "Quit");

    item.set_tooltip("Tea 04:59");
    // seen() is content with any entry for the item, and one is there from the first reading.
    // Without this request it could return the old tooltip.
    asker_.ask(kWatcher, "Reread", "s", item.service().c_str());
    EXPECT_EQ(seen(item)["properties"]["ToolTip"][3], "Tea 04:59");
}

// The icon's pictures reach the tray as ARGB32, each size with its width and height, beside the
// theme's icon name (the application id).
TEST_F(StatusItemTest, TheTrayReadsTheIconsPicturesBesideItsName) {
    FakeService watcher("watcher");
    ASSERT_TRUE(watcher.ready());
    // Each picture is width, height and four bytes a pixel, alpha first: 2 x 1 and 1 x 2 both make
    // 8 bytes. The first begins with an opaque pixel of red 10, green 20, blue 30, followed by a
    // fully transparent one. Unequal sides would reveal a swapped width and height.
    std::vector<desktop::IconPixmap> icon = {{2, 1, {255, 10, 20, 30, 0, 0, 0, 0}},
                                             {1, 2, {128, 1, 2, 3, 255, 4, 5, 6}}};
    StatusItem item(bus(), failures_, icon);
    const json shown = seen(item);
    ASSERT_FALSE(shown.contains("error")) << shown.dump();
    EXPECT_EQ(shown["properties"]["IconName"], "app.vesperly.Vesperly");
    EXPECT_EQ(shown["properties"]["IconPixmap"], json::parse("[[2, 1, [255, 10, 20, 30, 0, 0, 0, 0]],"
                                                             " [1, 2, [128, 1, 2, 3, 255, 4, 5, 6]]]"));
}

TEST_F(StatusItemTest, TheIconShowsTheWindowAndTheMenuQuits) {
    FakeService watcher("watcher");
    ASSERT_TRUE(watcher.ready());
    StatusItem item(bus(), failures_);
    // Waits until the host has read the item, menu included, because the clicks below pick menu
    // entries by their label.
    ASSERT_FALSE(seen(item).is_null());

    asker_.ask(kWatcher, "Activate", "s", item.service().c_str());
    // Taking the requests here also clears the way for the next check: the Show expected after the
    // menu click must be a new one.
    EXPECT_EQ(requests_from(item), std::vector<TrayRequest>{TrayRequest::Show});
    EXPECT_EQ(asker_.ask(kWatcher, "Click", "ss", item.service().c_str(), "Show Vesperly"), "true");
    EXPECT_EQ(requests_from(item), std::vector<TrayRequest>{TrayRequest::Show});
    EXPECT_EQ(asker_.ask(kWatcher, "Click", "ss", item.service().c_str(), "Quit"), "true");
    EXPECT_EQ(requests_from(item), std::vector<TrayRequest>{TrayRequest::Quit});
}

TEST_F(StatusItemTest, WithoutAWatcherNothingFailsAndOneThatComesLaterGetsTheItem) {
    StatusItem item(bus(), failures_);
    // Runs the bus for the full 300 ms, so that a failed registration would have time to be
    // reported into said_.
    pump_until(bus(), [] { return false; }, 300ms);
    EXPECT_FALSE(item.registered());
    EXPECT_TRUE(said_.empty()) << "no tray is no fault";

    FakeService watcher("watcher");
    ASSERT_TRUE(watcher.ready());
    // Nothing is called on the item after the watcher starts. Pumping the bus must be enough for
    // it to notice the newcomer and register, and the count below shows that it did so once.
    ASSERT_TRUE(pump_until(bus(), [&] { return item.registered(); }));
    EXPECT_EQ(json::parse(asker_.ask(kWatcher, "Items")).size(), 1u);
}

// A tray host that asks for the properties of a million menu items at once (a 4 MB argument): the
// answer has each item of the menu once, and the item stays on the bus.
TEST_F(StatusItemTest, AMillionIdsAreAnsweredWithEachItemOnce) {
    FakeService watcher("watcher");
    ASSERT_TRUE(watcher.ready());
    StatusItem item(bus(), failures_);
    ASSERT_TRUE(pump_until(bus(), [&] { return item.registered(); }));

    // A million ids of 4 bytes make the 4 MB. Nearly all are 1, with a single 2, a single 0 (the
    // menu's root) and an unknown 99. The expected answer is 0, 1, 2: repeats are dropped, 99 is
    // left out, and the order is not the one asked for.
    std::vector<std::int32_t> ids(1'000'000, 1);
    ids[10] = 2;
    ids[20] = 0;
    ids[30] = 99;  // no such item
    sd_bus_message* call = nullptr;
    ASSERT_GE(sd_bus_message_new_method_call(asker_.get(), &call, item.service().c_str(), "/MenuBar",
                                             "com.canonical.dbusmenu", "GetGroupProperties"),
              0);
    ASSERT_GE(sd_bus_message_append_array(call, 'i', ids.data(), ids.size() * sizeof(std::int32_t)), 0);
    // An empty list of property names asks for all properties in the dbusmenu protocol.
    ASSERT_GE(sd_bus_message_append(call, "as", 0), 0);
    // The reply handler writes here through a plain pointer, so this must outlive the slot, which
    // is released before the test ends.
    struct Answer {
        bool came = false;
        std::vector<std::int32_t> ids;
        std::string error;
    } answer;
    sd_bus_slot* slot = nullptr;
    // The call can't block: the item that answers it is served by this same thread through bus(),
    // and a blocking wait would keep it from ever replying. The timeout is in microseconds, so 10
    // seconds.
    ASSERT_GE(sd_bus_call_async(
                  asker_.get(), &slot, call,
                  [](sd_bus_message* reply, void* data, sd_bus_error*) {
                      auto& a = *static_cast<Answer*>(data);
                      a.came = true;
                      if (const sd_bus_error* e = sd_bus_message_get_error(reply)) {
                          a.error = e->name != nullptr ? e->name : "?";
                          return 0;
                      }
                      if (sd_bus_message_enter_container(reply, 'a', "(ia{sv})") < 0) return 0;
                      // Entering gives 0 at the end of the array, which ends the loop. The
                      // properties are skipped rather than ignored, because sd-bus lets a
                      // container be left only once its contents have been read.
                      while (sd_bus_message_enter_container(reply, 'r', "ia{sv}") > 0) {
                          std::int32_t id = 0;
                          sd_bus_message_read(reply, "i", &id);
                          sd_bus_message_skip(reply, "a{sv}");
                          sd_bus_message_exit_container(reply);
                          a.ids.push_back(id);
                      }
                      return 0;
                  },
                  &answer, 10'000'000),
              0);
    sd_bus_message_unref(call);
    // Two connections have to move: pump_until drives the item's side, while the inner loop sends
    // the call and receives the reply on the asker's.
    EXPECT_TRUE(pump_until(bus(), [&] {
        while (sd_bus_process(asker_.get(), nullptr) > 0) {
        }
        return answer.came;
    }, 10s));
    sd_bus_slot_unref(slot);
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(answer.ids, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_TRUE(bus().process()) << "the connection was dropped";
    EXPECT_TRUE(item.registered());
}

}  // namespace
