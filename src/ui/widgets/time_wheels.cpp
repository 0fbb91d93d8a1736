/*
 * Lays out two or three number wheels with colons between them, then writes their units on a line
 * below. Each wheel's centre is noted as it is drawn, so the units line up with where the wheels
 * really stand.
 */
#include "ui/widgets/time_wheels.h"

#include <algorithm>
#include <array>
#include <string>

#include "ui/widgets/time_wheel.h"

namespace ui::widgets {

namespace {

constexpr float kWheelSpacing = 6.0f;
// This and the colon's width repeat the sizes in time_wheel.cpp; if they differ, the group is no
// longer centred.
constexpr float kWheelWidth = 68.0f;
constexpr float kColonWidth = 10.0f;
constexpr float kUnitSize = 13.0f;
constexpr float kUnitHeight = 18.0f;

// Where a wheel stands, and what its unit is called under it.
struct Placed {
    float centre_x = 0.0f;
    const char* unit = "";
};

}  // namespace

void time_wheels(kit::Ui& ui, std::string_view prefix, std::uint32_t& hours, std::uint32_t& minutes,
                 std::uint32_t* seconds) {
    const int wheels = seconds != nullptr ? 3 : 2;
    // Three wheels take 3 × 68 + 2 × (10 + 2 × 6) = 248 points, two take 158.
    const float width = static_cast<float>(wheels) * kWheelWidth +
                        static_cast<float>(wheels - 1) * (kColonWidth + 2.0f * kWheelSpacing);
    std::array<Placed, 3> placed{};
    {
        auto row = ui.row({kit::kInteractiveHeight, kWheelSpacing});
        // Centred in the space the editor gives them.
        ui.space(std::max((ui.available().x - width) * 0.5f, 0.0f));
        const std::string name(prefix);
        const auto wheel = [&](int i, const char* suffix, std::uint32_t& value, std::uint32_t count, const char* unit,
                               const char* named) {
            ui.describe_next(kit::named(named));
            time_wheel(ui, name + suffix, value, count);
            // Read right after the wheel, before the next colon or wheel becomes the last item.
            placed[static_cast<std::size_t>(i)] = {ui.last_rect().GetCenter().x, unit};
        };
        wheel(0, "_h", hours, 24, "h", "Hours");
        colon(ui);
        wheel(1, "_m", minutes, 60, "min", "Minutes");
        if (seconds != nullptr) {
            colon(ui);
            wheel(2, "_s", *seconds, 60, "s", "Seconds");
        }
    }
    // The units under their wheels.
    const ImRect line = ui.allocate(ImVec2(ui.available().x, kUnitHeight));
    for (int i = 0; i < wheels; ++i) {
        const Placed& p = placed[static_cast<std::size_t>(i)];
        ui.text_centred(ImVec2(p.centre_x, line.GetCenter().y), p.unit, {kUnitSize, kit::rgb(kit::palette::kSecondary)});
    }
}

}  // namespace ui::widgets
