// Single-line text fields.
#include "ui/kit/ui.h"

#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <unicode/utf8.h>

#include "ui/kit/stand_ins.h"
#include "ui/kit/utf8.h"
#include "ui/kit/visual_order.h"

namespace ui::kit {

namespace {

// What the field's callback needs besides ImGui's data.
struct FieldEdit {
    std::string& pending;  // typed text ImGui's input queue would refuse (see TextBridge)
    Fonts& fonts;
    Font font;  // as ImGui draws the field's text
    ImRect rect;
    ImVec2 padding;
    bool visual;  // drawn in visual order
    LineLayout& line;
    std::size_t max_characters;  // 0: no limit
};

std::string_view buffer(const ImGuiInputTextCallbackData* data) {
    return {data->Buf, static_cast<std::size_t>(data->BufTextLen)};
}

// Inserts typed text that ImGui's input queue would refuse where the field's cursor is, in place
// of a selection.
void insert_pending(ImGuiInputTextCallbackData* data, std::string& pending) {
    if (pending.empty()) return;
    if (data->HasSelection()) {
        const int from = std::min(data->SelectionStart, data->SelectionEnd);
        data->DeleteChars(from, std::abs(data->SelectionEnd - data->SelectionStart));
        data->CursorPos = from;
    }
    data->InsertChars(data->CursorPos, pending.data(), pending.data() + pending.size());
    data->SelectionStart = data->SelectionEnd = data->CursorPos;
    pending.clear();
}

// At most `most` code points: what was just typed or pasted (before the cursor) goes first, then
// the end of the text.
void keep_within(ImGuiInputTextCallbackData* data, std::size_t most) {
    if (most == 0) return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data->Buf);
    const int length = data->BufTextLen;
    std::size_t count = 0;
    for (int pos = 0; pos < length; ++count) U8_FWD_1(bytes, pos, length);
    if (count <= most) return;
    std::size_t excess = count - most;
    int from = data->CursorPos;
    while (excess > 0 && from > 0) {
        U8_BACK_1(bytes, 0, from);
        --excess;
    }
    if (from < data->CursorPos) {
        data->DeleteChars(from, data->CursorPos - from);
        data->CursorPos = data->SelectionStart = data->SelectionEnd = from;
    }
    if (excess == 0) return;
    const std::string_view kept = utf8::first_code_points(buffer(data), most);
    const auto end = static_cast<int>(kept.size());
    data->DeleteChars(end, data->BufTextLen - end);
    data->CursorPos = std::min(data->CursorPos, end);
    data->SelectionStart = std::min(data->SelectionStart, end);
    data->SelectionEnd = std::min(data->SelectionEnd, end);
}

// A character that travels as a pair (see StandIns) is edited as one: half of it deleted takes
// the other half along, and the cursor and selection ends never rest between the two halves.
void keep_pairs_whole(ImGuiInputTextCallbackData* data) {
    const std::vector<std::size_t> lone = StandIns::lone_halves(buffer(data));
    for (auto it = lone.rbegin(); it != lone.rend(); ++it) {
        data->DeleteChars(static_cast<int>(*it), static_cast<int>(StandIns::kHalfBytes));
    }
    const bool backwards = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_LeftArrow));
    auto outside = [&](int pos) {
        return static_cast<int>(StandIns::outside_pair(buffer(data), static_cast<std::size_t>(pos), backwards));
    };
    data->CursorPos = outside(data->CursorPos);
    data->SelectionStart = outside(data->SelectionStart);
    data->SelectionEnd = outside(data->SelectionEnd);
}

// The byte offset of a code unit of the field's text (each code unit is one code point).
int byte_of_unit(std::string_view text, int unit) {
    int pos = 0;
    const auto length = static_cast<int>(text.size());
    for (int u = 0; u < unit && pos < length; ++u) U8_FWD_1(text.data(), pos, length);
    return pos;
}

// In a field drawn in visual order, a click or a drag puts the cursor where the pointer is among
// the characters as drawn, not as ImGui would place it in the order typed.
void place_by_pointer(ImGuiInputTextCallbackData* data, FieldEdit& edit) {
    const ImGuiIO& io = ImGui::GetIO();
    const ImGuiInputTextState& state = GImGui->InputTextState;
    if (state.SelectedAllMouseLock || io.MouseDoubleClicked[0]) return;
    const bool click = io.MouseClicked[0] && edit.rect.Contains(io.MousePos);
    const bool drag = !io.MouseClicked[0] && io.MouseDown[0] && (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f);
    if (!click && !drag) return;
    edit.fonts.lay_out(edit.font.font, edit.font.size, buffer(data), edit.line);
    const float x = io.MousePos.x - edit.rect.Min.x - edit.padding.x + state.ScrollX;
    const int pos = byte_of_unit(buffer(data), edit.line.unit_at(x));
    data->CursorPos = data->SelectionEnd = pos;
    if (click) data->SelectionStart = pos;
}

int on_edit(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag != ImGuiInputTextFlags_CallbackAlways) return 0;
    auto& edit = *static_cast<FieldEdit*>(data->UserData);
    insert_pending(data, edit.pending);
    keep_within(data, edit.max_characters);
    keep_pairs_whole(data);
    if (edit.visual) place_by_pointer(data, edit);
    return 0;
}

}  // namespace

bool Ui::text_field(std::string_view id, std::string& text, const char* hint, const TextFieldStyle& style) {
    const float width = style.width >= 0.0f ? style.width : available().x;
    const Font f = fonts_.get(Family::Proportional, style.text_size);
    // ImGui draws the field's text with the bake, at the bake's size.
    const Font as_drawn{f.font, f.font != nullptr ? f.font->FontSize * f.font->Scale : f.size};
    const ImVec2 size(width, style.text_size + style.padding.y * 2.0f);
    const ImRect rect = next(size);
    const std::string label = "##" + std::string(id);
    const ImGuiID gid = ImGui::GetCurrentWindow()->GetID(label.c_str());
    if (std::optional<std::string> asked = requested_text(gid)) take_text(gid, text, std::move(*asked), style.max_characters);
    // ImGui edits the text with stand-ins (see Fonts), turned back afterwards. Typed and pasted
    // text arrives with stand-ins too (see TextBridge).
    std::string edited;
    const std::string_view shown = fonts_.editable(f.font, text, scratch_);
    const bool stand_ins = shown.data() != text.data();
    if (stand_ins) edited.assign(shown);
    std::string& bound = stand_ins ? edited : text;
    // Right-to-left text is edited in the order typed, and drawn here in visual order over
    // ImGui's own text, which is then transparent.
    const bool visual = has_right_to_left(text);

    ImGui::SetCursorScreenPos(rect.Min);
    ImGui::PushFont(f.font);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, style.padding);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, style.fill);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, style.fill);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, style.fill);
    ImGui::PushStyleColor(ImGuiCol_Border, rgb(palette::kBorder));
    const ImU32 text_colour = ImGui::GetColorU32(ImGuiCol_Text);
    const ImU32 selection_colour = ImGui::GetColorU32(ImGuiCol_TextSelectedBg);
    if (visual) {
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
        ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, IM_COL32(0, 0, 0, 0));
    }
    ImGui::SetNextItemWidth(width);
    // The layer's Tab order takes the field; its focus outline is ImGui's.
    const bool focused = focusable(gid, rect, FocusKind::TextField);
    std::string none;
    FieldEdit edit{text_ != nullptr ? text_->pending() : none, fonts_, as_drawn, rect, style.padding, visual, line_,
                   style.max_characters};
    const bool enter = ImGui::InputTextWithHint(label.c_str(), hint, &bound,
                                                ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackAlways,
                                                on_edit, &edit);
    if (visual) ImGui::PopStyleColor(2);
    keep_caret_blinking(gid);
    // The border of a hovered field is the accent, drawn over the one ImGui drew.
    if (ImGui::IsItemHovered()) {
        painter().AddRect(rect.Min, rect.Max, rgb(palette::kAccent), ImGui::GetStyle().FrameRounding, 0,
                          std::max(ImGui::GetStyle().FrameBorderSize, 1.0f));
    }
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar();
    ImGui::PopFont();
    if (visual) draw_in_visual_order(as_drawn, rect, style.padding, gid, bound, {text_colour, selection_colour});
    fonts_.restore(bound);
    if (stand_ins && edited != text) text = std::move(edited);
    // Text that turned right to left in this frame is drawn in visual order from the next.
    if (!visual && has_right_to_left(text)) platform_.request_repaint();
    // What was typed this frame gets its glyphs before the next frame.
    fonts_.editable(f.font, text, scratch_);
    record(hint, rect, true, false, focused);
    describe_next(described_as(hint));
    tell({gid, ItemKind::Field, {}, rect, true, false, std::nullopt, &text});
    return enter;
}

// A text a reader wrote into the field: it ends the field's editing (ImGui keeps its own copy of
// the text while it edits) and takes no more characters than the field does.
void Ui::take_text(ImGuiID id, std::string& text, std::string asked, std::size_t max_characters) {
    if (GImGui->ActiveId == id) ImGui::ClearActiveID();
    if (max_characters > 0) asked = std::string(utf8::first_code_points(asked, max_characters));
    text = std::move(asked);
}

// The caret of the field being edited blinks as ImGui draws it: shown for 0.8 s of every 1.2 s,
// and all along for a moment after each edit. A frame comes as it next turns on or off.
void Ui::keep_caret_blinking(ImGuiID id) {
    constexpr float kShown = 0.80f;
    constexpr float kCycle = 1.20f;
    constexpr float kAfter = 0.001f;  // the frame comes just after the turn
    const ImGuiContext& g = *GImGui;
    if (!g.IO.ConfigInputTextCursorBlink || g.ActiveId != id || g.InputTextState.ID != id) return;
    const float anim = g.InputTextState.CursorAnim;
    float to_turn = kShown - anim;
    if (anim > 0.0f) {
        const float into = std::fmod(anim, kCycle);
        to_turn = into <= kShown ? kShown - into : kCycle - into;
    }
    redraw_at(time() + static_cast<double>(to_turn + kAfter));
}

void Ui::draw_in_visual_order(const Font& f, const ImRect& rect, ImVec2 padding, ImGuiID id, std::string_view edited,
                              FieldColours colours) {
    fonts_.lay_out(f.font, f.size, edited, line_);
    ImGuiContext& g = *GImGui;
    ImGuiInputTextState* state = g.ActiveId == id && g.InputTextState.ID == id ? &g.InputTextState : nullptr;
    float caret = 0.0f;
    if (state != nullptr) {
        // The cursor stays in view, scrolled to by a quarter of the field's width as ImGui does.
        caret = line_.caret(state->Stb.cursor);
        const float step = rect.GetWidth() * 0.25f;
        const float visible = rect.GetWidth() - padding.x;
        if (caret < state->ScrollX) {
            state->ScrollX = std::floor(std::max(0.0f, caret - step));
        } else if (caret - visible >= state->ScrollX) {
            state->ScrollX = std::floor(caret - visible + step);
        }
    }
    const float scroll = state != nullptr ? state->ScrollX : 0.0f;
    const ImVec2 origin(rect.Min.x + padding.x - scroll, rect.Min.y + padding.y);
    ImDrawList& p = painter();
    p.PushClipRect(rect.Min, rect.Max, true);
    if (state != nullptr && state->HasSelection()) {
        for (const auto& [left, right] : line_.spans(state->Stb.select_start, state->Stb.select_end)) {
            p.AddRectFilled(ImVec2(origin.x + left, origin.y - 1.0f), ImVec2(origin.x + right, origin.y + f.size + 2.0f),
                            colours.selection);
        }
    }
    p.AddText(f.font, f.size, origin, colours.text, line_.drawn.data(), line_.drawn.data() + line_.drawn.size());
    // The blinking cursor, as ImGui draws it.
    const bool blink_on = !g.IO.ConfigInputTextCursorBlink || (state != nullptr && state->CursorAnim <= 0.0f) ||
                          (state != nullptr && std::fmod(state->CursorAnim, 1.20f) <= 0.80f);
    if (state != nullptr && blink_on) {
        const float x = std::floor(origin.x + caret);
        p.AddLine(ImVec2(x, origin.y + 0.5f), ImVec2(x, origin.y + f.size - 1.5f), colours.text);
    }
    p.PopClipRect();
}

}  // namespace ui::kit
