#include "desktop/wake_ups.h"

#include <chrono>

#include "desktop/power_manager_wakeup.h"
#include "desktop/sleep_watch.h"
#include "wake/helper_timer.h"
#include "wake/own_timer.h"

namespace desktop {

namespace {

using namespace std::chrono_literals;

// How long the system bus may take to answer before the program goes without it.
constexpr auto kSystemBusAnswer = 200ms;

}  // namespace

WakeUps::WakeUps(Bus* session_bus, const std::filesystem::path& executable)
    : session_bus_(session_bus), system_bus_(Bus::open_system(kSystemBusAnswer).bus), keeper_(makers(executable)) {
    if (system_bus_) sleep_ = std::make_unique<SleepWatch>(*system_bus_);
}

WakeUps::~WakeUps() {
    sleep_.reset();  // its slots go before the bus they are on
}

// In this order: the program's own right, Plasma, the helper.
std::vector<wake::Keeper::Maker> WakeUps::makers(const std::filesystem::path& executable) {
    return {
        [] { return std::unique_ptr<wake::Way>(wake::OwnTimer::make()); },
        [this]() -> std::unique_ptr<wake::Way> {
            if (session_bus_ == nullptr) return nullptr;
            return std::make_unique<PowerManagerWakeup>(*session_bus_);
        },
        [helper = wake::find_helper(executable)]() -> std::unique_ptr<wake::Way> {
            if (!helper) return nullptr;
            return wake::HelperTimer::start(*helper);
        },
    };
}

void WakeUps::wake_at(std::optional<std::int64_t> unix_secs) { keeper_.wake_at(unix_secs); }

WakeUps::Came WakeUps::take() {
    Came came;
    if (system_bus_ && !system_bus_->process()) {
        // The system bus went: no more word before sleep.
        sleep_.reset();
        system_bus_.reset();
    }
    if (sleep_) {
        for (const SleepWatch::Event event : sleep_->take_events()) {
            came.sleeping = came.sleeping || event == SleepWatch::Event::Sleeping;
            came.look = came.look || event == SleepWatch::Event::Woke;
        }
    }
    came.look = keeper_.take() || came.look;
    return came;
}

void WakeUps::ready_for_sleep() {
    keeper_.renew();
    if (session_bus_ != nullptr) session_bus_->process();  // the power manager hears of it before the sleep
    if (sleep_) {
        sleep_->ready_for_sleep();
        system_bus_->process();
    }
}

std::vector<int> WakeUps::fds() const {
    std::vector<int> fds;
    if (system_bus_) fds.push_back(system_bus_->fd());
    if (keeper_.fd() >= 0) fds.push_back(keeper_.fd());
    return fds;
}

void WakeUps::session_bus_changed(Bus* session_bus) {
    session_bus_ = session_bus;
    keeper_.start_over();
}

}  // namespace desktop
