#include "ui/widgets/stepper_row.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "i18n/text.h"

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
    const std::uint32_t lowered = value > step ? value - step : 0;
    return std::max(lowered, min);
}

std::uint32_t step_up(std::uint32_t value, std::uint32_t max, std::uint32_t step) {
    const std::uint64_t raised = static_cast<std::uint64_t>(value) + step;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(raised, max));
}

void stepper_row(kit::Ui& ui, std::string_view id, std::string_view label, std::uint32_t& value, std::uint32_t min,
                 std::uint32_t max, std::uint32_t step, std::string_view suffix, float label_width) {
    auto identity = ui.push_id(std::string(id).c_str());
    auto row = ui.row();

    // The buttons and the value keep their sizes; the label has the rest, down to its usual width.
    const float controls = 2.0f * kButtonMinSize.x + kValueSize.x + 3.0f * kit::kItemSpacing;
    const float room = std::max(ui.available().x - controls, kLabelSize.x);
    const float wanted = label_width > 0.0f ? label_width : ui.text_size(label, kit::kBodySize).x;
    const float width = std::clamp(wanted, kLabelSize.x, room);
    const ImRect label_rect = ui.allocate(ImVec2(width, kLabelSize.y));
    ui.label_in(label_rect, label, {kit::kBodySize, kit::rgb(kit::palette::kMuted)});

    kit::ButtonStyle sign;
    sign.text_size = kSignSize;
    sign.min_size = kButtonMinSize;
    const bool reader = ui.accessible();
    // TRANSLATORS: to a screen reader, the buttons of a row of the settings ("Less Work", "More Work").
    if (reader) ui.describe_next(kit::named(i18n::tr_fmt("Less {setting}", fmt::arg("setting", label))));
    if (ui.button(kMinus, sign)) value = step_down(value, min, step);

    const ImRect value_rect = ui.allocate(kValueSize);
    const std::string shown = suffix.empty() ? fmt::format("{}", value) : fmt::format("{} {}", value, suffix);
    ui.text_centred(value_rect.GetCenter(), shown, {kValueTextSize, kit::rgb(kit::palette::kText)});
    // The row to a screen reader: its label and value, between the two buttons.
    // TRANSLATORS: to a screen reader, a row of the settings and its value ("Work 25 min").
    if (reader) ui.accessible_item(value_rect, a11y::Role::Label,
                                  i18n::tr_fmt("{setting} {value}", fmt::arg("setting", label), fmt::arg("value", shown)));

    if (reader) ui.describe_next(kit::named(i18n::tr_fmt("More {setting}", fmt::arg("setting", label))));
    if (ui.button("+", sign)) value = step_up(value, max, step);
}

}  // namespace ui::widgets
