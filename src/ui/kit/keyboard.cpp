// Keyboard focus over every window: Tab order, activation by Enter, arrow steps, the outline.
//
// The focused item is ImGui's navigation item (NavId), so ImGui's own keyboard navigation moves it
// with the arrow keys inside a window and activates it with Space. ImGui tabs only through text
// fields, inside one window; the layer adds Tab and Shift+Tab over every item of every panel, and
// Enter as a second activation key.
#include "ui/kit/ui.h"

#include <algorithm>

namespace ui::kit {

namespace {

bool key_pressed(ImGuiKey key, bool repeat = false) {
    const int index = ImGui::GetIO().KeyMap[key];
    return index >= 0 && ImGui::IsKeyPressed(index, repeat);
}

// The focus outline is shown (the keyboard was used since the last click).
bool focus_shown() {
    const ImGuiContext& g = *GImGui;
    return g.NavId != 0 && !g.NavDisableHighlight;
}

}  // namespace

bool Ui::typing() const {
    const ImGuiContext& g = *GImGui;
    return g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID;
}

bool Ui::activating() const {
    const ImGuiContext& g = *GImGui;
    return g.NavActivateId != 0 || g.NavActivatePressedId != 0 || g.NavActivateInputId != 0;
}

bool Ui::focusable(ImGuiID id, const ImRect& rect, FocusKind kind) {
    // A dialog's close button comes after its content.
    const int rank = kind == FocusKind::CloseButton ? rank_ + 1 : rank_;
    focusables_.push_back({id, ImGui::GetCurrentWindow(), rect, layer_, rank, kind});
    if (focus_next_) {
        focus_next_ = false;
        focus_request_ = focusables_.size() - 1;
    }
    // A screen reader's request: the items' order may change before the frame ends, their
    // identity does not.
    if (requested(id, a11y::Request::Kind::Focus)) focus_asked_ = id;
    if (id != GImGui->NavId) return false;
    focus_seen_ = true;
    return focus_shown();
}

bool Ui::entered(ImGuiID id) const {
    const ImGuiContext& g = *GImGui;
    if (id != g.NavId || !focus_shown() || g.ActiveId != 0 || g.IO.KeyCtrl || g.IO.KeyAlt) return false;
    return key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter);
}

void Ui::focus_next() { focus_next_ = true; }

void Ui::focus_outline(const ImRect& rect, float radius) {
    // As ImGui draws its own: 2 points wide, 3 points out from the item, and not cut off by the
    // window's edge; the corners follow the item's, so that a round button has a round outline.
    constexpr float kThickness = 2.0f;
    constexpr float kDistance = 3.0f + kThickness * 0.5f;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->DC.NavHideHighlightOneFrame) return;
    ImRect outline = rect;
    outline.Expand(kDistance);
    const bool inside = window->ClipRect.Contains(outline);
    if (!inside) painter().PushClipRect(outline.Min, outline.Max);
    const float half = kThickness * 0.5f;
    painter().AddRect(ImVec2(outline.Min.x + half, outline.Min.y + half), ImVec2(outline.Max.x - half, outline.Max.y - half),
                      ImGui::GetColorU32(ImGuiCol_NavHighlight), radius > 0.0f ? radius + kDistance - half : 0.0f, 0,
                      kThickness);
    if (!inside) painter().PopClipRect();
}

int Ui::arrow_step(const Response& item, bool vertical) {
    if (!item.focused) return 0;
    const ImGuiIO& io = ImGui::GetIO();
    if (io.KeyCtrl || io.KeyAlt) return 0;
    int step = 0;
    if (key_pressed(vertical ? ImGuiKey_UpArrow : ImGuiKey_RightArrow, true)) ++step;
    if (key_pressed(vertical ? ImGuiKey_DownArrow : ImGuiKey_LeftArrow, true)) --step;
    // The key steps the value: ImGui's move of the focus that the same key asked for is dropped.
    ImGuiContext& g = *GImGui;
    const ImGuiDir ahead = vertical ? ImGuiDir_Up : ImGuiDir_Right;
    const ImGuiDir back = vertical ? ImGuiDir_Down : ImGuiDir_Left;
    if (g.NavMoveDir == ahead || g.NavMoveDir == back) ImGui::NavMoveRequestCancel();
    return step;
}

int Ui::page_step(const Response& item) {
    const ImGuiIO& io = ImGui::GetIO();
    if (!item.keyboard || io.KeyCtrl || io.KeyAlt) return 0;
    int step = 0;
    if (key_pressed(ImGuiKey_PageUp, true)) ++step;
    if (key_pressed(ImGuiKey_PageDown, true)) --step;
    // ImGui would scroll the window by a page as well.
    if (step != 0) ImGui::NavMoveRequestCancel();
    return step;
}

std::string Ui::typed_digits(const Response& item) {
    std::string digits;
    ImGuiIO& io = ImGui::GetIO();
    if (!item.keyboard || typing()) return digits;
    for (const ImWchar c : io.InputQueueCharacters) {
        if (c >= '0' && c <= '9') digits += static_cast<char>(c);
    }
    io.InputQueueCharacters.resize(0);
    return digits;
}

void Ui::dialog_close_button(bool* open) {
    if (open == nullptr) return;
    // The close button ImGui drew in the title bar: its identity and rectangle are ImGui's.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImGuiID id = window->GetID("#CLOSE");
    const ImRect bar = window->TitleBarRect();
    const float size = ImGui::GetFontSize();
    const ImVec2 min(bar.Max.x - style.FramePadding.x * 2.0f - size, bar.Min.y);
    const ImRect rect(min, ImVec2(min.x + size + style.FramePadding.x * 2.0f, min.y + size + style.FramePadding.y * 2.0f));
    const bool focused = focusable(id, rect, FocusKind::CloseButton);
    record("Close", rect, true, false, focused);
    ItemNote note{id, ItemKind::Button, "Close", rect};
    note.outside_content = true;
    tell(note);
    if (requested(id, a11y::Request::Kind::Activate)) *open = false;
    if (!focused) return;
    focus_outline(rect);
    if (entered(id)) *open = false;
}

void Ui::finish_keyboard() {
    ImGuiContext& g = *GImGui;
    if (focus_asked_) {
        const auto asked = std::find_if(focusables_.begin(), focusables_.end(),
                                        [&](const Focusable& f) { return f.id == *focus_asked_; });
        if (asked != focusables_.end()) {
            move_focus(*asked);
            focus_seen_ = true;
        }
    }
    if (focus_request_ && *focus_request_ < focusables_.size()) {
        // Asked for by the view: the outline shows, unless the pointer clicked a moment ago (what
        // a click asked for is seen where it is).
        constexpr double kMoment = 1.0;
        const double click = g.IO.MouseClickedTime[ImGuiMouseButton_Left];  // 0 before the first
        const bool clicked = click > 0.0 && g.Time - click < kMoment;
        const bool hidden = g.NavDisableHighlight && clicked;
        const bool pointer = !g.NavDisableMouseHover;
        move_focus(focusables_[*focus_request_]);
        g.NavDisableHighlight = hidden;
        if (hidden && pointer) g.NavDisableMouseHover = false;
        focus_seen_ = true;
    }
    // The focused item is gone (another tab, a closed dialog, a disabled button): no focus, so
    // that Space does not go to an item that is not there.
    if (g.NavId != 0 && !focus_seen_ && g.NavWindow != nullptr) {
        g.NavId = 0;
        g.NavWindow->NavLastIds[g.NavLayer] = 0;
    }

    if (!key_pressed(ImGuiKey_Tab, true) || g.IO.KeyCtrl || g.IO.KeyAlt || focusables_.empty()) return;
    // While a dialog is shown, Tab keeps to the last one laid out (the one on top).
    int top = 0;
    for (const Focusable& f : focusables_) top = std::max(top, f.layer);
    std::vector<const Focusable*> order;
    order.reserve(focusables_.size());
    for (const Focusable& f : focusables_) {
        if (f.layer == top) order.push_back(&f);
    }
    std::stable_sort(order.begin(), order.end(), [](const Focusable* a, const Focusable* b) { return a->rank < b->rank; });
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    const auto found = std::find_if(order.begin(), order.end(), [&](const Focusable* f) { return f->id == g.NavId; });
    const bool back = g.IO.KeyShift;
    std::ptrdiff_t next = back ? n - 1 : 0;
    // The first Tab after the pointer was used starts afresh (ImGui's focus then is where a click
    // or a newly opened window put it, and shows nowhere).
    if (found != order.end() && !g.NavDisableHighlight) next = ((found - order.begin()) + (back ? n - 1 : 1)) % n;
    move_focus(*order[static_cast<std::size_t>(next)]);
}

void Ui::move_focus(const Focusable& to) {
    ImGuiContext& g = *GImGui;
    // Leaving a text field ends its editing (what was typed is kept).
    if (typing()) ImGui::ClearActiveID();
    ImGui::FocusWindow(to.window);
    const ImGuiNavLayer layer = to.kind == FocusKind::CloseButton ? ImGuiNavLayer_Menu : ImGuiNavLayer_Main;
    const ImVec2 origin = to.window->Pos;
    const ImRect relative(to.rect.Min.x - origin.x, to.rect.Min.y - origin.y, to.rect.Max.x - origin.x,
                          to.rect.Max.y - origin.y);
    ImGui::SetNavID(to.id, layer, 0, relative);
    g.NavDisableHighlight = false;
    g.NavDisableMouseHover = true;
    // A text field starts editing, as when ImGui tabs into one.
    if (to.kind == FocusKind::TextField) {
        g.NavNextActivateId = to.id;
        g.NavNextActivateFlags = ImGuiActivateFlags_PreferInput;
    }
    if (to.kind != FocusKind::CloseButton) ImGui::ScrollToRect(to.window, to.rect);
    platform_.request_repaint();
}

}  // namespace ui::kit
