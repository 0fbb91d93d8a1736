// Single-line text fields.
#include "ui/kit/ui.h"

#include <imgui_stdlib.h>

#include <algorithm>

namespace ui::kit {

bool Ui::text_field(std::string_view id, std::string& text, const char* hint, const TextFieldStyle& style) {
    const float width = style.width >= 0.0f ? style.width : available().x;
    const Font f = fonts_.get(Family::Proportional, style.text_size);
    const ImVec2 size(width, style.text_size + style.padding.y * 2.0f);
    const ImRect rect = next(size);
    // Characters beyond U+FFFF are edited as their stand-ins (ImGui holds 16-bit characters) and
    // turned back afterwards, so the field shows them and editing keeps them.
    std::string edited;
    const std::string_view shown = drawn(f, text);
    const bool stand_ins = shown.data() != text.data();
    if (stand_ins) edited.assign(shown);
    std::string& bound = stand_ins ? edited : text;

    ImGui::SetCursorScreenPos(rect.Min);
    ImGui::PushFont(f.font);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, style.padding);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, style.fill);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, style.fill);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, style.fill);
    ImGui::PushStyleColor(ImGuiCol_Border, rgb(palette::kBorder));
    ImGui::SetNextItemWidth(width);
    const std::string label = "##" + std::string(id);
    const bool enter = ImGui::InputTextWithHint(label.c_str(), hint, &bound, ImGuiInputTextFlags_EnterReturnsTrue);
    // The border of a hovered field is the accent, drawn over the one ImGui drew.
    if (ImGui::IsItemHovered()) {
        painter().AddRect(rect.Min, rect.Max, rgb(palette::kAccent), ImGui::GetStyle().FrameRounding, 0,
                          std::max(ImGui::GetStyle().FrameBorderSize, 1.0f));
    }
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar();
    ImGui::PopFont();
    if (stand_ins) {
        fonts_.restore(edited);
        if (edited != text) text = std::move(edited);
    }
    // What was typed this frame gets its glyphs before the next frame.
    drawn(f, text);
    record(hint, rect, true, false);
    return enter;
}

}  // namespace ui::kit
