#pragma once

#include <cstdint>
#include <functional>

#include "desktop/bus.h"

namespace desktop {

enum class TrayRequest : std::uint8_t;

// The tray item's menu, "Show Vesperly" and "Quit", exported over com.canonical.dbusmenu at
// kMenuPath. A click on an entry is handed to `clicked`.
class StatusMenu {
public:
    static constexpr const char* kMenuPath = "/MenuBar";

    StatusMenu(Bus& bus, std::function<void(TrayRequest)> clicked);
    StatusMenu(const StatusMenu&) = delete;
    StatusMenu& operator=(const StatusMenu&) = delete;

    void click(std::int32_t id) const;

private:
    std::function<void(TrayRequest)> clicked_;
    Slot object_;
};

}  // namespace desktop
