// Scroll areas and row-virtualised lists.
#include "ui/kit/ui.h"

#include <algorithm>

namespace ui::kit {

Scope Ui::scroll_area(const char* id, float max_height, Margin content_margin) {
    Layout& parent = top();
    const ImGuiID key = ImGui::GetID(id);
    // Inside a window that sizes itself to its content, the area is as wide as its widest content.
    const bool fit = (ImGui::GetCurrentWindow()->Flags & ImGuiWindowFlags_AlwaysAutoResize) != 0;
    const float width = fit ? std::max(parent.right - parent.left, remembered(key + 1, 0.0f)) : parent.right - parent.left;
    const ImVec2 pos = peek(parent, ImVec2(width, 0.0f));
    float height = std::max(parent.bottom - pos.y, 1.0f);
    if (max_height >= 0.0f) {
        height = std::min(max_height, remembered(key, max_height));
    }
    ImGui::SetCursorScreenPos(pos);
    // A window that opens shows its areas from the top, wherever they were scrolled to before.
    if (ImGui::GetCurrentWindow()->Appearing) ImGui::SetNextWindowScroll(ImVec2(0.0f, 0.0f));
    // Arrow keys move through the area and the window around it alike.
    ImGui::BeginChild(id, ImVec2(width, std::max(height, 1.0f)), false,
                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NavFlattened);
    Layout l;
    l.kind = Kind::Vertical;
    l.closing = Closing::ScrollArea;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float inner = ImGui::GetContentRegionAvail().x;
    l.left = origin.x + content_margin.left;
    l.right = origin.x + inner - content_margin.right;
    l.top = origin.y + content_margin.top;
    const ImRect visible = ImGui::GetCurrentWindow()->InnerRect;
    l.bottom = visible.Max.y;
    l.cursor = ImVec2(l.left, l.top);
    l.measured = l.left;
    l.margin = content_margin;
    l.max_height = max_height;
    l.id = key;
    l.frame_min = pos;
    l.frame_width = width;
    stack_.push_back(l);
    return Scope(this);
}

void Ui::min_content_width(float width) {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        if (it->closing == Closing::Window || it->closing == Closing::ScrollArea) {
            it->min_width = std::max(it->min_width, width);
            if (it->right - it->left < width) it->right = it->left + width;
            // Layouts opened inside it since then follow the new width.
            for (auto in = it.base(); in != stack_.end(); ++in) {
                if (in->kind == Kind::Vertical && in->right < it->right) in->right = it->right;
            }
            return;
        }
    }
}

void Ui::virtual_rows(int count, float row_height, const std::function<void(int)>& build, const RowsStyle& style) {
    Layout& l = top();
    const float left = l.left;
    const float width = l.right - l.left;
    const float start = l.cursor.y + (l.first ? 0.0f : l.spacing);
    ImGui::SetCursorScreenPos(ImVec2(left, start));
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float content_before = window->DC.CursorMaxPos.y;
    ImGuiListClipper clipper;
    clipper.Begin(count, row_height + style.spacing);
    if (style.reveal >= 0 && style.reveal < count) clipper.ForceDisplayRangeByIndices(style.reveal, style.reveal + 1);
    while (clipper.Step()) {
        for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
            const float y0 = ImGui::GetCursorScreenPos().y;
            top().cursor = ImVec2(left, y0);
            top().first = true;
            // A row's identities depend on the row alone, not on the rows built before it in
            // this frame, so that its items keep them (and the keyboard focus) as it scrolls.
            const int seq = top().seq;
            top().seq = 0;
            ImGui::PushID(r);
            build(r);
            ImGui::PopID();
            top().seq = seq;
            ImGui::SetCursorScreenPos(ImVec2(left, y0));
            ImGui::Dummy(ImVec2(width, row_height));
            // ImGui adds its own item spacing after each row: the rows' spacing instead.
            ImGui::SetCursorScreenPos(ImVec2(left, y0 + row_height + style.spacing));
        }
    }
    clipper.End();
    // The list ends with its last row, not with the spacing after it (which would give a list
    // that fits a scroll bar all the same).
    const float end = count > 0 ? start + static_cast<float>(count) * (row_height + style.spacing) - style.spacing : start;
    window->DC.CursorMaxPos.y = std::max(content_before, end);
    top().cursor = ImVec2(left, end);
    top().first = count == 0 && top().first;
}

void Ui::close_scroll_area(const Layout& l) {
    const float content = (l.cursor.y - l.top) + l.margin.top + l.margin.bottom;
    if (l.margin.bottom > 0.0f) register_item(ImRect(ImVec2(l.left, l.cursor.y), ImVec2(l.left, l.cursor.y + l.margin.bottom)));
    if (l.min_width > 0.0f) {
        ImGuiWindow* w = ImGui::GetCurrentWindow();
        w->DC.CursorMaxPos.x = std::max(w->DC.CursorMaxPos.x, l.left + l.min_width);
    }
    // Items wider than the area widen it next frame; items that merely fill it do not.
    const float widest = l.measured > l.right + 0.5f ? l.measured - l.left : 0.0f;
    const float content_width =
        std::max(widest, l.min_width) + l.margin.left + l.margin.right + ImGui::GetStyle().ScrollbarSize;
    ImGui::EndChild();
    remember(l.id, content);
    remember(l.id + 1, std::max(remembered(l.id + 1, 0.0f), content_width));
    const ImVec2 size = ImGui::GetItemRectSize();
    next(ImVec2(l.frame_width, size.y));
}

}  // namespace ui::kit
