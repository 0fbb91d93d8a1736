#include "ui/widgets/time_wheels.h"

#include <string>

#include "ui/widgets/time_wheel.h"

namespace ui::widgets {

namespace {
constexpr float kWheelSpacing = 6.0f;
}  // namespace

void time_wheels(kit::Ui& ui, std::string_view prefix, std::uint32_t& hours, std::uint32_t& minutes,
                 std::uint32_t* seconds) {
    auto row = ui.row({kit::kInteractiveHeight, kWheelSpacing});
    const std::string name(prefix);
    ui.describe_next(kit::named("Hours"));
    time_wheel(ui, name + "_h", hours, 24);
    colon(ui);
    ui.describe_next(kit::named("Minutes"));
    time_wheel(ui, name + "_m", minutes, 60);
    if (seconds != nullptr) {
        colon(ui);
        ui.describe_next(kit::named("Seconds"));
        time_wheel(ui, name + "_s", *seconds, 60);
    }
}

}  // namespace ui::widgets
