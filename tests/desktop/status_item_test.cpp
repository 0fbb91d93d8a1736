// The tray item against a private session bus with the tests' fake StatusNotifierWatcher, whose
// tray host reads the item (title, icon, tooltip, menu) and clicks it as a user would.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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
        json all;
        pump_until(bus(), [&] {
            all = json::parse(asker_.ask(kWatcher, "Seen"));
            return all.contains(item.service());
        });
        return all.value(item.service(), json());
    }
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
    item.set_tooltip("Alarm 07:30");
    ASSERT_TRUE(pump_until(bus(), [&] { return item.registered(); }));

    const json items = json::parse(asker_.ask(kWatcher, "Items"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["service"], item.service());
    const json shown = seen(item);
    ASSERT_FALSE(shown.contains("error")) << shown.dump();
    EXPECT_EQ(shown["properties"]["Title"], "Vesperly");
    EXPECT_EQ(shown["properties"]["IconName"], "vesperly");
    EXPECT_EQ(shown["properties"]["Status"], "Active");
    EXPECT_EQ(shown["properties"]["ItemIsMenu"], false);
    EXPECT_EQ(shown["properties"]["ToolTip"][2], "Vesperly");
    EXPECT_EQ(shown["properties"]["ToolTip"][3], "Alarm 07:30");
    ASSERT_EQ(shown["menu"].size(), 2u);
    EXPECT_EQ(shown["menu"][0]["label"], "Show Vesperly");
    EXPECT_EQ(shown["menu"][1]["label"], "Quit");

    item.set_tooltip("Tea 04:59");
    asker_.ask(kWatcher, "Reread", "s", item.service().c_str());
    EXPECT_EQ(seen(item)["properties"]["ToolTip"][3], "Tea 04:59");
}

// The icon's pictures reach the tray as ARGB32, each size with its width and height, beside the
// theme's icon name.
TEST_F(StatusItemTest, TheTrayReadsTheIconsPicturesBesideItsName) {
    FakeService watcher("watcher");
    ASSERT_TRUE(watcher.ready());
    std::vector<desktop::IconPixmap> icon = {{2, 1, {255, 10, 20, 30, 0, 0, 0, 0}},
                                             {1, 2, {128, 1, 2, 3, 255, 4, 5, 6}}};
    StatusItem item(bus(), failures_, icon);
    const json shown = seen(item);
    ASSERT_FALSE(shown.contains("error")) << shown.dump();
    EXPECT_EQ(shown["properties"]["IconName"], "vesperly");
    EXPECT_EQ(shown["properties"]["IconPixmap"], json::parse("[[2, 1, [255, 10, 20, 30, 0, 0, 0, 0]],"
                                                             " [1, 2, [128, 1, 2, 3, 255, 4, 5, 6]]]"));
}

TEST_F(StatusItemTest, TheIconShowsTheWindowAndTheMenuQuits) {
    FakeService watcher("watcher");
    ASSERT_TRUE(watcher.ready());
    StatusItem item(bus(), failures_);
    ASSERT_FALSE(seen(item).is_null());

    asker_.ask(kWatcher, "Activate", "s", item.service().c_str());
    EXPECT_EQ(requests_from(item), std::vector<TrayRequest>{TrayRequest::Show});
    EXPECT_EQ(asker_.ask(kWatcher, "Click", "ss", item.service().c_str(), "Show Vesperly"), "true");
    EXPECT_EQ(requests_from(item), std::vector<TrayRequest>{TrayRequest::Show});
    EXPECT_EQ(asker_.ask(kWatcher, "Click", "ss", item.service().c_str(), "Quit"), "true");
    EXPECT_EQ(requests_from(item), std::vector<TrayRequest>{TrayRequest::Quit});
}

TEST_F(StatusItemTest, WithoutAWatcherNothingFailsAndOneThatComesLaterGetsTheItem) {
    StatusItem item(bus(), failures_);
    pump_until(bus(), [] { return false; }, 300ms);
    EXPECT_FALSE(item.registered());
    EXPECT_TRUE(said_.empty()) << "no tray is no fault";

    FakeService watcher("watcher");
    ASSERT_TRUE(watcher.ready());
    ASSERT_TRUE(pump_until(bus(), [&] { return item.registered(); }));
    EXPECT_EQ(json::parse(asker_.ask(kWatcher, "Items")).size(), 1u);
}

}  // namespace
