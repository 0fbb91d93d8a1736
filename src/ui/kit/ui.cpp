// The layer's core: the layout stack, placement of items and the per-frame helpers.
#include "ui/kit/ui.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace ui::kit {

Scope::~Scope() {
    if (ui_ != nullptr) ui_->end_scope();
}

Ui::Ui(Fonts& fonts, host::Platform& platform, Recorder* recorder, TextBridge* text, Accessibility* accessibility)
    : fonts_(fonts), platform_(platform), recorder_(recorder), text_(text), a11y_(accessibility) {
    ImGuiContext& g = *GImGui;
    // The program has no menus, and Alt is for its shortcuts: ImGui's press and release of Alt,
    // which moves the focus to a dialog's title bar and ends the editing of a text field, is off.
    g.NavWindowingToggleLayer = false;
    // So is ImGui's Ctrl+Tab list of its windows (the panels and dialogs are no windows to a user).
    g.NavWindowingTarget = g.NavWindowingTargetAnim = nullptr;
    g.NavWindowingHighlightAlpha = 0.0f;
    // Tab and Shift+Tab are the layer's (keyboard.cpp): ImGui's own tabbing, inside one window,
    // is dropped before any item could take it.
    if ((g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) != 0) ImGui::NavMoveRequestCancel();
}

Ui::~Ui() {
    check_at_base();
    finish_keyboard();
    // Typed text no field took goes nowhere, as ImGui's own queue does.
    if (text_ != nullptr) text_->pending().clear();
}

// A scope kept beyond its frame (moved into something that lives on) leaves its window without
// its end and what was laid out after it in the wrong place; debug builds stop at once and say
// so. Release builds check nothing.
void Ui::check_at_base() const {
#ifndef NDEBUG
    if (stack_.empty() && splitters_used_ == 0) return;
    std::fprintf(stderr, "layout stack not at its base when the frame ends: %zu scopes and %d frames open\n",
                 stack_.size(), splitters_used_);
    std::abort();
#endif
}

ImVec2 Ui::screen_size() const { return ImGui::GetIO().DisplaySize; }

bool Ui::landscape() const {
    const ImVec2 s = screen_size();
    return s.x > s.y;
}

ImVec2 Ui::pointer() const { return ImGui::GetIO().MousePos; }

Ui::Layout& Ui::top() { return stack_.back(); }
const Ui::Layout& Ui::top() const { return stack_.back(); }

ImGuiID Ui::child_id() {
    Layout& l = top();
    return ImGui::GetID(reinterpret_cast<const void*>(static_cast<std::intptr_t>(++l.seq)));
}

float Ui::remembered(ImGuiID id, float fallback) const {
    return ImGui::GetStateStorage()->GetFloat(id, fallback);
}

// The next frame lays out with what is remembered: when that changed, the next frame is drawn
// too, and the layout settles.
void Ui::remember(ImGuiID id, float value) {
    ImGuiStorage& memory = *ImGui::GetStateStorage();
    if (!(memory.GetFloat(id, std::numeric_limits<float>::quiet_NaN()) == value)) animate();
    memory.SetFloat(id, value);
}

void Ui::record(std::string_view caption, const ImRect& rect, bool enabled, bool selected, bool focused) {
    if (recorder_ == nullptr) return;
    ImDrawList& p = painter();
    recorder_->add(caption, rect.Min, rect.Max, enabled, selected, focused, p.GetClipRectMin(), p.GetClipRectMax());
}

std::string_view Ui::display_part(std::string_view caption) {
    const auto cut = caption.find("##");
    return cut == std::string_view::npos ? caption : caption.substr(0, cut);
}

// ---- placement ---------------------------------------------------------------------------------

ImVec2 Ui::peek(const Layout& l, ImVec2 size) const {
    const float gap = l.first ? 0.0f : l.spacing;
    switch (l.kind) {
        case Kind::Vertical: {
            const float x = l.align == Align::Center ? l.left + (l.right - l.left - size.x) * 0.5f : l.left;
            return {x, l.cursor.y + gap};
        }
        case Kind::Row: return {l.cursor.x + gap, l.top + (l.height - size.y) * 0.5f};
        case Kind::RightToLeft: return {l.cursor.x - gap - size.x, l.top + (l.height - size.y) * 0.5f};
        case Kind::BottomUp: return {l.left + (l.right - l.left - size.x) * 0.5f, l.cursor.y - gap - size.y};
    }
    return l.cursor;
}

ImRect Ui::next_in(Layout& l, ImVec2 size) {
    const ImVec2 pos = peek(l, size);
    const ImRect rect(pos, ImVec2(pos.x + size.x, pos.y + size.y));
    switch (l.kind) {
        case Kind::Vertical:
            l.cursor.y = rect.Max.y;
            l.measured = std::max(l.measured, rect.Max.x);
            break;
        case Kind::Row:
            l.cursor.x = rect.Max.x;
            l.measured = std::max(l.measured, size.y);
            break;
        case Kind::RightToLeft:
            l.cursor.x = rect.Min.x;
            l.measured = std::max(l.measured, size.y);
            break;
        case Kind::BottomUp: l.cursor.y = rect.Min.y; break;
    }
    l.first = false;
    last_rect_ = rect;
    return rect;
}

ImRect Ui::next(ImVec2 size) {
    const ImRect rect = next_in(top(), size);
    register_item(rect);
    return rect;
}

void Ui::register_item(const ImRect& rect) {
    // Let ImGui know the extent, so scroll areas and auto-sized windows fit their content.
    ImGui::SetCursorScreenPos(rect.Min);
    ImGui::ItemSize(rect.GetSize());
}

ImVec2 Ui::available() const {
    const Layout& l = top();
    switch (l.kind) {
        case Kind::Vertical: return {l.right - l.left, l.bottom - l.cursor.y};
        case Kind::Row: return {l.right - l.cursor.x, l.height};
        case Kind::RightToLeft: return {l.cursor.x - l.left, l.height};
        case Kind::BottomUp: return {l.right - l.left, l.cursor.y - l.top};
    }
    return {0, 0};
}

void Ui::space(float n) {
    Layout& l = top();
    switch (l.kind) {
        case Kind::Vertical: l.cursor.y += n; break;
        case Kind::Row: l.cursor.x += n; break;
        case Kind::RightToLeft: l.cursor.x -= n; break;
        case Kind::BottomUp: l.cursor.y -= n; break;
    }
    // The space is exact: an item after a leading space sits right after it. Between two items
    // it adds to the item spacing.
}

ImRect Ui::allocate(ImVec2 size) { return next(size); }

ImDrawList& Ui::painter() { return *ImGui::GetWindowDrawList(); }

}  // namespace ui::kit
