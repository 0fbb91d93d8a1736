#include "ui/widgets/time_wheel.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "ui/widgets/wheel_motion.h"

namespace ui::widgets {

namespace {

const ImVec2 kWheelSize{68.0f, 170.0f};
// As high as a wheel, so the colon lines up with the middle of the wheels beside it.
const ImVec2 kColonSize{10.0f, 170.0f};
constexpr float kBandHeight = 32.0f;
constexpr float kBandRadius = 9.0f;
constexpr float kCentreTextSize = 30.0f;
constexpr float kRowTextSize = 22.0f;
constexpr float kColonTextSize = 28.0f;

// Distinguishes the two stored values of one wheel.
constexpr ImU32 kOffsetSalt = 0x6f666673;    // "offs"
constexpr ImU32 kVelocitySalt = 0x76656c6f;  // "velo"
constexpr ImU32 kNumberSalt = 0x6e756d62;    // "numb": the number being typed
constexpr ImU32 kDigitsSalt = 0x64696773;    // "digs"
constexpr ImU32 kTypedAtSalt = 0x74797061;   // "typa"
// Page Up and Page Down turn the drum by this many values.
constexpr std::int64_t kPageStep = 10;

// The wheel's id seeds the hash, so the same salt gives different keys for different wheels.
ImGuiID memory_key(ImGuiID wheel, ImU32 salt) { return ImHashData(&salt, sizeof(salt), wheel); }

// ImGui blends straight alpha: the base colour at the faded alpha blends like the premultiplied
// row colour.
kit::Color straight(std::uint32_t base_rgb, const RowColour& faded) {
    // Only the alpha comes from the faded colour. The base is split by bytes: 0x1A1A24 gives 26,
    // 26 and 36.
    return IM_COL32((base_rgb >> 16) & 0xFF, (base_rgb >> 8) & 0xFF, base_rgb & 0xFF, faded.a);
}

// Milliseconds of input time, in 31 bits: an int of the toolkit's memory holds them, and a
// difference of less than 24 days comes out right across the wrap.
int wrapped_ms(double t) { return static_cast<int>(static_cast<std::int64_t>(t * 1000.0) & 0x7FFFFFFF); }

// The digits typed on a focused wheel: "15" shows 15; a pause, or a digit that makes a number the
// wheel does not have, starts afresh. What was typed so far lives in the toolkit's memory.
void take_typed_digits(kit::Ui& ui, ImGuiStorage& memory, ImGuiID wheel, std::string_view digits,
                       std::uint32_t& value, std::uint32_t count) {
    if (digits.empty()) return;
    const double now = ui.time();
    const ImGuiID number_key = memory_key(wheel, kNumberSalt);
    const ImGuiID digits_key = memory_key(wheel, kDigitsSalt);
    const ImGuiID at_key = memory_key(wheel, kTypedAtSalt);
    const int since_ms = (wrapped_ms(now) - memory.GetInt(at_key, 0)) & 0x7FFFFFFF;
    TypedNumber typed{static_cast<std::uint32_t>(memory.GetInt(number_key, 0)),
                      static_cast<std::uint32_t>(memory.GetInt(digits_key, 0)), now - since_ms / 1000.0};
    for (const char d : digits) value = type_digit(typed, static_cast<std::uint32_t>(d - '0'), now, count);
    memory.SetInt(number_key, static_cast<int>(typed.number));
    memory.SetInt(digits_key, static_cast<int>(typed.digits));
    memory.SetInt(at_key, wrapped_ms(now));
}

}  // namespace

void time_wheel(kit::Ui& ui, std::string_view name, std::uint32_t& value, std::uint32_t count) {
    const ImRect rect = ui.allocate(kWheelSize);
    // To a screen reader a spin button, which takes a value it is given.
    if (ui.accessible()) {
        kit::Describe spin = kit::as(a11y::Role::SpinButton);
        spin.range = a11y::Range{static_cast<double>(value), 0.0, count > 0 ? static_cast<double>(count - 1) : 0.0, 1.0};
        spin.text = fmt::format("{:02}", value);
        ui.describe_next(spin);
    }
    const kit::Response response = ui.interact(rect, name, true);
    if (const std::optional<double> asked = ui.requested_value(response); asked && count > 0) {
        value = static_cast<std::uint32_t>(std::clamp(std::lround(*asked), 0L, static_cast<long>(count - 1)));
    }
    const ImVec2 centre = rect.GetCenter();

    ImGuiStorage& memory = *ImGui::GetStateStorage();
    const ImGuiID wheel = ImGui::GetID(name.data(), name.data() + name.size());
    const ImGuiID offset_key = memory_key(wheel, kOffsetSalt);
    const ImGuiID velocity_key = memory_key(wheel, kVelocitySalt);
    WheelMotion motion{memory.GetFloat(offset_key, 0.0f), memory.GetFloat(velocity_key, 0.0f)};
    const float dt = std::clamp(ImGui::GetIO().DeltaTime, 0.001f, 0.05f);

    if (move_wheel(motion, response.dragging, response.drag_delta.y, dt)) ui.animate();
    apply_offset_rows(motion, value, count);

    if (response.clicked && response.click_pos) {
        const std::int32_t n = whole_rows((response.click_pos->y - centre.y) / kWheelRowHeight);
        if (n != 0) value = wrap_value(value, n, count);
    }
    // Up and Down step a focused wheel, like scrolling up and down over it.
    if (const int step = ui.arrow_step(response, true); step != 0) value = wrap_value(value, step, count);
    if (const int page = ui.page_step(response); page != 0) value = wrap_value(value, page * kPageStep, count);
    take_typed_digits(ui, memory, wheel, ui.typed_digits(response), value, count);
    const float wheel_delta = ImGui::GetIO().MouseWheel;
    if (response.hovered && wheel_delta != 0.0f) value = wrap_value(value, wheel_delta > 0.0f ? 1 : -1, count);

    memory.SetFloat(offset_key, motion.offset);
    memory.SetFloat(velocity_key, motion.velocity);

    ImDrawList& painter = ui.painter();
    painter.PushClipRect(rect.Min, rect.Max, true);
    const ImVec2 band_min(rect.Min.x + 1.0f, centre.y - kBandHeight * 0.5f);
    const ImVec2 band_max(rect.Max.x - 1.0f, centre.y + kBandHeight * 0.5f);
    painter.AddRectFilled(band_min, band_max, kit::rgb(kit::palette::kCard), kBandRadius);
    painter.AddRect(ImVec2(band_min.x + 0.5f, band_min.y + 0.5f), ImVec2(band_max.x - 0.5f, band_max.y - 0.5f),
                    kit::rgb(kit::palette::kBorder), kBandRadius, 0, 1.0f);
    if (count > 0) {
        for (int i = -2; i <= 2; ++i) {
            const float y = centre.y + motion.offset + static_cast<float>(i) * kWheelRowHeight;
            if (y < rect.Min.y - kWheelRowHeight || y > rect.Max.y + kWheelRowHeight) continue;
            const std::uint32_t base = i == 0 ? kit::palette::kText : kit::palette::kMuted;
            const RowColour colour = wheel_row_colour(base, y - centre.y);
            std::array<char, 16> text{};
            const auto end = fmt::format_to_n(text.data(), text.size() - 1, "{:02}", wrap_value(value, i, count)).out;
            ui.text_centred(ImVec2(centre.x, y), std::string_view(text.data(), static_cast<std::size_t>(end - text.data())),
                            {i == 0 ? kCentreTextSize : kRowTextSize, straight(base, colour)});
        }
    }
    painter.PopClipRect();
}

void colon(kit::Ui& ui) {
    const ImRect rect = ui.allocate(kColonSize);
    ui.text_centred(rect.GetCenter(), ":", {kColonTextSize, kit::rgb(kit::palette::kMuted)});
}

}  // namespace ui::widgets
