#include "ui/widgets/undo_bar.h"

#include <algorithm>

namespace ui::widgets {

namespace {
constexpr float kTextSize = 15.0f;
}  // namespace

UndoBarUse undo_bar(kit::Ui& ui, std::string_view what) {
    // At the bottom of the space left, whatever the list above left of it.
    ui.space(std::max(ui.available().y - kUndoBarHeight, 0.0f));
    kit::FrameStyle style;
    style.fill = kit::rgb(kit::palette::kCard);
    style.inner_margin = kit::Margin::symmetric(14.0f, 8.0f);
    style.outline_width = 1.0f;
    style.outline = kit::rgb(kit::palette::kBorder);
    style.radius = 12.0f;
    UndoBarUse use;
    {
        auto bar = ui.frame(style);
        auto row = ui.row();
        kit::ButtonStyle undo;
        undo.text_size = kTextSize;
        // A long label ends with an ellipsis before the button.
        const float button = ui.text_size("Undo", kTextSize, kit::Family::Medium).x + undo.padding.x * 2.0f;
        ui.label_fit(what, {kTextSize, kit::rgb(kit::palette::kText)},
                     std::max(ui.available().x - button - kit::kItemSpacing * 2.0f, 0.0f));
        auto right = ui.right_to_left();
        use.undo = ui.button("Undo", undo);
        use.in_use = ImGui::IsItemFocused();
    }
    const ImRect bar = ui.last_rect();
    use.in_use = use.in_use || (ImGui::IsMouseHoveringRect(bar.Min, bar.Max) &&
                                ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem));
    return use;
}

}  // namespace ui::widgets
