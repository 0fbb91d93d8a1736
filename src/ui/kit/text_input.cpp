// Single-line text fields.
#include "ui/kit/ui.h"

#include <imgui_stdlib.h>

namespace ui::kit {

bool Ui::text_field(std::string_view id, std::string& text, const char* hint, const TextFieldStyle& style) {
    const float width = style.width >= 0.0f ? style.width : available().x;
    const Font f = fonts_.get(Family::Proportional, style.text_size);
    const ImVec2 size(width, style.text_size + style.padding.y * 2.0f);
    const ImRect rect = next(size);
    ImGui::SetCursorScreenPos(rect.Min);
    ImGui::PushFont(f.font);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, style.padding);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, style.fill);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, style.fill);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, style.fill);
    ImGui::PushStyleColor(ImGuiCol_Border, rgb(palette::kBorder));
    ImGui::SetNextItemWidth(width);
    const std::string label = "##" + std::string(id);
    const bool enter = ImGui::InputTextWithHint(label.c_str(), hint, &text, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar();
    ImGui::PopFont();
    record(hint, rect, true, false);
    return enter;
}

}  // namespace ui::kit
