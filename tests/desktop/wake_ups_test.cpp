// Which way wakes the computer, on this machine for real: the program's own timer where it has the
// right (root), else Plasma's power manager (the tests' fake, on a private session bus), else the
// helper beside the program when the package gave it the right, else none.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "../unit/as_nobody.h"
#include "desktop/wake_ups.h"
#include "private_bus.h"
#include "wake/helper_timer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using desktop::Bus;
using desktop::WakeUps;
using nlohmann::json;
using Outlook = wake::Keeper::Outlook;

enum class Helper { None, WithoutRight, WithRight };

struct ChoiceCase {
    std::string name;
    bool as_root;
    bool power_manager;
    Helper helper;
    Outlook outlook;
    bool own_timer;      // the program holds an alarm-clock timer itself
    bool asked_plasma;   // the power manager was asked
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

bool holds_alarm_timer() {
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fdinfo")) {
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("clockid:", 0) == 0 && std::stoi(line.substr(8)) == 8) return true;
        }
    }
    return false;
}

class WakeChoice : public testing::TestWithParam<ChoiceCase> {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus_.address().empty());
        // nobody reaches the bus's socket too.
        const fs::path socket = bus_.address().substr(bus_.address().find('=') + 1);
        fs::permissions(socket.parent_path(), fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
        std::string pattern = (fs::temp_directory_path() / "vesperly-program-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        fs::permissions(folder_, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vesperly-test-bus", 1);
    }
    void TearDown() override {
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Puts the helper beside the program's place; false when the right could not be given.
    bool place_helper(Helper helper) {
        if (helper == Helper::None) return true;
        const fs::path copy = folder_ / wake::kHelperName;
        fs::copy_file(VESPERLY_WAKE_HELPER, copy);
        return helper == Helper::WithoutRight ||
               std::system(("setcap cap_wake_alarm+ep " + copy.string() + " 2>/dev/null").c_str()) == 0;
    }

    // The wake-ups made and asked for an hour ahead, until they know how they stand. 0: as
    // expected; 1: no session bus; 2: the outlook differs; 3: the program's own timer differs.
    int choose(const ChoiceCase& c) {
        Bus::Opened session = Bus::open_session(1s);
        if (!session.bus) return 1;
        WakeUps wake_ups(&*session.bus, folder_ / "vesperly");
        wake_ups.wake_at(static_cast<std::int64_t>(std::time(nullptr)) + 3600);
        for (int i = 0; i < 200 && wake_ups.outlook() == Outlook::Trying; ++i) {
            session.bus->process();
            wake_ups.take();
            std::this_thread::sleep_for(10ms);
        }
        if (wake_ups.outlook() != c.outlook) return 2;
        if (holds_alarm_timer() != c.own_timer) return 3;
        session.bus->process();
        return 0;
    }

    testing_support::PrivateBus bus_;
    fs::path folder_;
};

TEST_P(WakeChoice, TakesTheFirstWayThatWorks) {
    const ChoiceCase& c = GetParam();
    if (c.as_root && ::geteuid() != 0) GTEST_SKIP() << "needs root";
    if (!place_helper(c.helper)) GTEST_SKIP() << "setcap failed here (a file system without extended attributes?)";
    std::optional<testing_support::FakeService> power_manager;
    if (c.power_manager) {
        power_manager.emplace("powermanager");
        ASSERT_TRUE(power_manager->ready());
    }
    const int result = c.as_root ? choose(c) : testing_support::as_nobody([&] { return choose(c); });
    EXPECT_EQ(result, 0) << "1: no session bus, 2: another outlook, 3: the program's own timer";
    if (c.power_manager) {
        const json calls = json::parse(testing_support::Asker().ask("org.kde.Solid.PowerManagement", "WakeupCalls"));
        EXPECT_EQ(!calls.empty(), c.asked_plasma) << calls;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WakeChoice,
    testing::Values(ChoiceCase{"own_right_first", true, true, Helper::WithRight, Outlook::Wakes, true, false},
                    ChoiceCase{"then_plasma", false, true, Helper::WithRight, Outlook::Wakes, false, true},
                    ChoiceCase{"then_the_helper", false, false, Helper::WithRight, Outlook::Wakes, false, false},
                    ChoiceCase{"a_helper_without_the_right_cannot", false, false, Helper::WithoutRight,
                               Outlook::Cannot, false, false},
                    ChoiceCase{"none_without_a_helper", false, false, Helper::None, Outlook::Cannot, false, false}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

}  // namespace
