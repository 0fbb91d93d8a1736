/*
 * Draws a number between a minus and a plus button and changes it in place. The arithmetic lives
 * in step_down() and step_up(), which need no UI; each guards the bound it moves towards.
 */
#include "ui/widgets/stepper_row.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

namespace ui::widgets {

namespace {
const ImVec2 kLabelSize{78.0f, 46.0f};
const ImVec2 kButtonMinSize{52.0f, 46.0f};
const ImVec2 kValueSize{56.0f, 46.0f};
constexpr float kSignSize = 24.0f;
constexpr float kValueTextSize = 18.0f;
constexpr const char* kMinus = "\u2212";
}  // namespace

std::uint32_t step_down(std::uint32_t value, std::uint32_t min, std::uint32_t step) {
    // Compared before subtracting, as the unsigned value would wrap: 3 less a step of 5 gives 0,
    // which a min of 1 then raises to 1.
    const std::uint32_t lowered = value > step ? value - step : 0;
    return std::max(lowered, min);
}

std::uint32_t step_up(std::uint32_t value, std::uint32_t max, std::uint32_t step) {
    // Added in 64 bits, so a value near the 32-bit limit cannot wrap to a small one before it is
    // cut to `max`.
    const std::uint64_t raised = static_cast<std::uint64_t>(value) + step;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(raised, max));
}

void stepper_row(kit::Ui& ui, std::string_view label, std::uint32_t& value, std::uint32_t min, std::uint32_t max,
                 std::uint32_t step, std::string_view suffix) {
    auto id = ui.push_id(std::string(label).c_str());
    auto row = ui.row();

    const ImRect label_rect = ui.allocate(kLabelSize);
    const kit::Font font = ui.fonts().get(kit::Family::Proportional, kit::kBodySize);
    const ImVec2 text = ui.text_size(label, kit::kBodySize);
    ui.painter().AddText(font.font, font.size, ImVec2(label_rect.Min.x, label_rect.GetCenter().y - text.y * 0.5f),
                         kit::rgb(kit::palette::kMuted), label.data(), label.data() + label.size());

    kit::ButtonStyle sign;
    sign.text_size = kSignSize;
    sign.min_size = kButtonMinSize;
    const bool reader = ui.accessible();
    // Given just before the button it describes, since the sign alone does not say what it
    // changes.
    if (reader) ui.describe_next(kit::named(std::string("Less ") + std::string(label)));
    if (ui.button(kMinus, sign)) value = step_down(value, min, step);

    const ImRect value_rect = ui.allocate(kValueSize);
    // Formatted between the buttons: a click on minus shows at once, one on plus in the next
    // frame.
    const std::string shown = suffix.empty() ? fmt::format("{}", value) : fmt::format("{} {}", value, suffix);
    ui.text_centred(value_rect.GetCenter(), shown, {kValueTextSize, kit::rgb(kit::palette::kText)});
    // The row to a screen reader: its label and value, between the two buttons.
    if (reader) ui.accessible_item(value_rect, a11y::Role::Label, std::string(label) + " " + shown);

    if (reader) ui.describe_next(kit::named(std::string("More ") + std::string(label)));
    if (ui.button("+", sign)) value = step_up(value, max, step);
}

}  // namespace ui::widgets
