// Single-line text fields.
#include "ui/kit/ui.h"

#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdlib>

namespace ui::kit {

namespace {

// Inserts typed text that ImGui's input queue would refuse (see TextBridge) where the field's
// cursor is, in place of a selection.
int insert_pending(ImGuiInputTextCallbackData* data) {
    auto* pending = static_cast<std::string*>(data->UserData);
    if (data->EventFlag != ImGuiInputTextFlags_CallbackAlways || pending->empty()) return 0;
    if (data->HasSelection()) {
        const int from = std::min(data->SelectionStart, data->SelectionEnd);
        data->DeleteChars(from, std::abs(data->SelectionEnd - data->SelectionStart));
        data->CursorPos = from;
    }
    data->InsertChars(data->CursorPos, pending->data(), pending->data() + pending->size());
    data->SelectionStart = data->SelectionEnd = data->CursorPos;
    pending->clear();
    return 0;
}

}  // namespace

bool Ui::text_field(std::string_view id, std::string& text, const char* hint, const TextFieldStyle& style) {
    const float width = style.width >= 0.0f ? style.width : available().x;
    const Font f = fonts_.get(Family::Proportional, style.text_size);
    const ImVec2 size(width, style.text_size + style.padding.y * 2.0f);
    const ImRect rect = next(size);
    // Characters beyond U+FFFF are edited as their stand-ins (ImGui holds 16-bit characters) and
    // turned back afterwards, so the field shows them and editing keeps them. Typed and pasted
    // text arrives with stand-ins too (see typed_text).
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
    // The layer's Tab order takes the field; its focus outline is ImGui's.
    const bool focused = focusable(ImGui::GetCurrentWindow()->GetID(label.c_str()), rect, FocusKind::TextField);
    std::string none;
    std::string* pending = text_ != nullptr ? &text_->pending() : &none;
    const bool enter = ImGui::InputTextWithHint(label.c_str(), hint, &bound,
                                                ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackAlways,
                                                insert_pending, pending);
    // The border of a hovered field is the accent, drawn over the one ImGui drew.
    if (ImGui::IsItemHovered()) {
        painter().AddRect(rect.Min, rect.Max, rgb(palette::kAccent), ImGui::GetStyle().FrameRounding, 0,
                          std::max(ImGui::GetStyle().FrameBorderSize, 1.0f));
    }
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar();
    ImGui::PopFont();
    fonts_.restore(bound);
    if (stand_ins && edited != text) text = std::move(edited);
    // What was typed this frame gets its glyphs before the next frame.
    drawn(f, text);
    record(hint, rect, true, false, focused);
    return enter;
}

}  // namespace ui::kit
