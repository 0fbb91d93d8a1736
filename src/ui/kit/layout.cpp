// Layout scopes: rows, columns, frames, regions, identity scopes and windows.
#include "ui/kit/ui.h"

#include <algorithm>

namespace ui::kit {

// Pushes one ImGui ID and one layout; end_scope undoes both, so scopes must close in the reverse
// order of opening. The id goes on ImGui's stack before the caller lays out a single widget.
Scope Ui::open(const Layout& layout) {
    // Widgets inside a scope take their identity from it, so equal captions in different rows differ.
    ImGui::PushID(static_cast<int>(layout.id));
    stack_.push_back(layout);
    return Scope(this);
}

// A row's height must be known before its content is, so it opens with the height end_scope
// remembered for this id. The parent is moved on only at the close, through next.
Scope Ui::row(const RowStyle& style) {
    Layout& parent = top();
    const ImGuiID id = child_id();
    // With a min_height of 20 and 32 remembered, the row opens 32 high; with nothing remembered it
    // opens at 20.
    const float height = std::max(style.min_height, remembered(id, style.min_height));
    const float width = parent.kind == Kind::Vertical ? parent.right - parent.left : available().x;
    const ImVec2 pos = peek(parent, ImVec2(width, height));
    Layout l;
    l.kind = Kind::Row;
    l.closing = Closing::Row;
    l.left = pos.x;
    l.right = pos.x + width;
    l.top = pos.y;
    l.bottom = pos.y + height;
    l.cursor = pos;
    l.spacing = style.spacing;
    l.height = height;
    // In a row, measured is a height. It restarts from the minimum instead of the remembered
    // height, so a row whose content got smaller can shrink again.
    l.measured = style.min_height;
    l.id = id;
    return open(l);
}

// Fills from the right edge towards the left. In a row it takes the rest of the row's width and
// its height; elsewhere it takes a strip kInteractiveHeight high at the parent's cursor.
Scope Ui::right_to_left(float spacing) {
    Layout& parent = top();
    Layout l;
    l.kind = Kind::RightToLeft;
    l.closing = Closing::RightToLeft;
    // The parent's spacing counts only after an earlier item: with the cursor at 100 and a spacing
    // of 8, the left edge is 108, or 100 if nothing came before.
    l.left = parent.kind == Kind::Row ? parent.cursor.x + (parent.first ? 0.0f : parent.spacing) : parent.left;
    l.right = parent.right;
    l.top = parent.kind == Kind::Row ? parent.top : parent.cursor.y;
    l.height = parent.kind == Kind::Row ? parent.height : kInteractiveHeight;
    l.bottom = l.top + l.height;
    l.cursor = ImVec2(l.right, l.top);
    l.spacing = spacing;
    l.measured = 0;
    l.id = child_id();
    // Marks where this scope's focusable items begin, so that end_scope reorders those alone.
    l.focus_start = focusables_.size();
    return open(l);
}

// Beside other items a column needs a size before its content is laid out, so it uses the one
// remembered from an earlier close. Inside a vertical parent it takes the full width and needs no
// memory.
Scope Ui::column(Align align, float spacing) {
    Layout& parent = top();
    const ImGuiID id = child_id();
    Layout l;
    l.kind = Kind::Vertical;
    l.align = align;
    l.spacing = spacing;
    l.id = id;
    if (parent.kind == Kind::Row || parent.kind == Kind::RightToLeft) {
        // Width is kept under id and height under id + 1, the same pair the ColumnInRow case
        // writes. Both are 0 until the column has been closed once.
        const ImVec2 size(remembered(id, 0.0f), remembered(id + 1, 0.0f));
        const ImVec2 pos = peek(parent, size);
        l.closing = Closing::ColumnInRow;
        l.left = pos.x;
        // In a row the column may grow up to the row's right edge. In a right-to-left parent its
        // right edge is fixed by the remembered width.
        l.right = parent.kind == Kind::Row ? parent.right : pos.x + size.x;
        l.top = pos.y;
        l.bottom = kHuge;
    } else {
        const ImVec2 pos = peek(parent, ImVec2(parent.right - parent.left, 0.0f));
        l.closing = Closing::Column;
        l.left = parent.left;
        l.right = parent.right;
        l.top = pos.y;
        l.bottom = parent.bottom;
    }
    l.cursor = ImVec2(l.left, l.top);
    // In vertical layouts measured is the rightmost x reached, not a width, so it starts at the
    // left edge and an empty column comes out 0 wide.
    l.measured = l.left;
    return open(l);
}

// Claims all the height the parent has left and starts the cursor at the bottom edge, so items
// stack upwards.
Scope Ui::bottom_up(float spacing) {
    Layout& parent = top();
    Layout l;
    l.kind = Kind::BottomUp;
    l.closing = Closing::BottomUp;
    l.left = parent.left;
    l.right = parent.right;
    l.top = parent.cursor.y + (parent.first ? 0.0f : parent.spacing);
    l.bottom = parent.bottom;
    l.cursor = ImVec2(l.left, l.bottom);
    l.spacing = spacing;
    l.id = child_id();
    l.focus_start = focusables_.size();
    return open(l);
}

// The background must lie behind the content, but its height is known only after it. The content
// is therefore drawn first, into the upper of two channels, and end_scope adds the fill below. A
// negative width means as wide as the parent allows.
Scope Ui::frame(const FrameStyle& style, float width) {
    Layout& parent = top();
    const ImGuiID id = child_id();
    const float w = width >= 0.0f ? width
                    : parent.kind == Kind::Vertical ? parent.right - parent.left
                                                    : available().x;
    const ImVec2 pos = peek(parent, ImVec2(w, remembered(id, 0.0f)));
    // A splitter can hold one split at a time, so each nesting level of frames uses its own. They
    // are kept for reuse: splitters_used_ is the current depth, and the list grows only when a
    // deeper level is reached.
    if (splitters_used_ == static_cast<int>(splitters_.size())) splitters_.emplace_back();
    ImDrawListSplitter& splitter = splitters_[static_cast<std::size_t>(splitters_used_)];
    splitter.Split(&painter(), 2);
    splitter.SetCurrentChannel(&painter(), 1);
    Layout l;
    l.kind = Kind::Vertical;
    l.closing = Closing::Frame;
    l.frame = style;
    l.frame_min = pos;
    l.frame_width = w;
    l.splitter = splitters_used_++;
    l.left = pos.x + style.inner_margin.left;
    l.right = pos.x + w - style.inner_margin.right;
    l.top = pos.y + style.inner_margin.top;
    l.bottom = parent.kind == Kind::Vertical ? parent.bottom - style.inner_margin.bottom : kHuge;
    l.cursor = ImVec2(l.left, l.top);
    l.spacing = kItemSpacing;
    l.measured = l.left;
    l.id = id;
    return open(l);
}

// Lays out inside a rectangle the caller chose. Neither opening nor closing it moves the parent's
// cursor, and its clipping is intersected with the clipping already in force.
Scope Ui::region(const char* id, const ImRect& rect) {
    ImGui::PushID(id);
    ImGui::PushClipRect(rect.Min, rect.Max, true);
    Layout l;
    l.kind = Kind::Vertical;
    l.closing = Closing::Region;
    l.left = rect.Min.x;
    l.right = rect.Max.x;
    l.top = rect.Min.y;
    l.bottom = rect.Max.y;
    l.cursor = rect.Min;
    l.measured = rect.Min.x;
    l.id = ImGui::GetID("##region");
    stack_.push_back(l);
    return Scope(this);
}

Scope Ui::push_id(int id) {
    ImGui::PushID(id);
    Layout l = top();
    l.closing = Closing::Id;
    // The copied layout may carry the flag of a scope that has a group to close. Left set,
    // end_scope would close that group here and again with its real owner.
    l.closes_group = false;
    stack_.push_back(l);
    return Scope(this);
}

Scope Ui::push_id(const char* id) {
    ImGui::PushID(id);
    Layout l = top();
    l.closing = Closing::Id;
    l.closes_group = false;
    stack_.push_back(l);
    return Scope(this);
}

// Call it right after ImGui::Begin, since it reads the cursor and content region of the current
// window. Adjust the returned layout before opening another scope.
Ui::Layout& Ui::base_for_window(Closing closing) {
    Layout l;
    l.kind = Kind::Vertical;
    l.closing = closing;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    l.left = origin.x;
    l.right = origin.x + avail.x;
    l.top = origin.y;
    l.bottom = origin.y + avail.y;
    l.cursor = origin;
    l.measured = origin.x;
    l.id = ImGui::GetID("##base");
    // Saved before panel or dialog sets its own layer and rank; end_scope puts these values back.
    l.outer_layer = layer_;
    l.outer_rank = rank_;
    stack_.push_back(l);
    // A window that appears in this frame is sized to its content and shown in the next one.
    if (ImGui::IsWindowAppearing()) animate();
    return stack_.back();
}

// Opens a fixed window whose place in the Tab order is tab_rank: finish_keyboard sorts by rank
// first, then by the order of layout.
Scope Ui::panel(const char* id, const ImRect& rect, const FrameStyle& style, int tab_rank) {
    ImGui::SetNextWindowPos(rect.Min);
    ImGui::SetNextWindowSize(rect.GetSize());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(style.inner_margin.left, style.inner_margin.top));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, style.radius);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, style.fill);
    // A square panel in the backdrop's colour gets no background of its own from ImGui.
    const bool on_backdrop = style.fill == rgb(kBackdrop) && style.radius == 0.0f;
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse |
                     ImGuiWindowFlags_NoFocusOnAppearing | (on_backdrop ? ImGuiWindowFlags_NoBackground : 0));
    // ImGui copied padding, border and rounding into the window during Begin, so the styles can go
    // now and do not leak into windows opened inside the panel.
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    if (style.outline_width > 0.0f) {
        const float half = style.outline_width * 0.5f;
        // A stroke is centred on its path; moving the path in by half the width, 1 for a 2-point
        // outline, keeps the stroke within the panel.
        painter().AddRect(ImVec2(rect.Min.x + half, rect.Min.y + half), ImVec2(rect.Max.x - half, rect.Max.y - half),
                          style.outline, style.radius, 0, style.outline_width);
    }
    Layout& l = base_for_window(Closing::Window);
    // ImGui pads both sides alike, with the left and top margins. The right and bottom edges are
    // set here so that unequal margins hold.
    l.right = rect.Max.x - style.inner_margin.right;
    l.bottom = rect.Max.y - style.inner_margin.bottom;
    rank_ = tab_rank;
    open_group(a11y::Role::Panel, {}, ImGui::GetID(id));
    return Scope(this);
}

// Centred by its middle on each call, so it stays centred while it resizes itself to its content.
Scope Ui::dialog(const char* title, bool* open) {
    const ImVec2 s = screen_size();
    ImGui::SetNextWindowPos(ImVec2(s.x * 0.5f, s.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::Begin(title, open,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
    base_for_window(Closing::Window);
    // layers_ is not lowered when a dialog closes, so a dialog laid out later gets a higher
    // number, and finish_keyboard keeps Tab to the highest. Rank 0 for the content leaves rank 1
    // to the close button, which thus comes last.
    layer_ = ++layers_;
    rank_ = 0;
    if (a11y_ != nullptr) {
        // A window that keeps the keyboard to itself, whatever else the view said of it.
        Describe d = a11y_->take_description().value_or(Describe{});
        d.modal = true;
        a11y_->describe_next(std::move(d));
    }
    open_group(a11y::Role::Dialog, display_part(title), ImGui::GetID("##dialog"));
    // Comes after layer_ and rank_ are set, because focusable records both with the button.
    dialog_close_button(open);
    return Scope(this);
}

Scope Ui::foreground_area(const char* id, ImVec2 pos) {
    ImGui::SetNextWindowPos(pos);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::PopStyleVar(2);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    base_for_window(Closing::Window);
    // The window takes its size from its content, so the layout must not be limited by the size
    // the window has now.
    top().right = kHuge;
    top().bottom = kHuge;
    return Scope(this);
}

// Closes the innermost scope: undoes its ImGui pushes, remembers measured sizes for the next
// opening and moves the parent on by the space used.
void Ui::end_scope() {
    // Copied and popped first, because from here on top() and next must mean the parent.
    Layout l = top();
    stack_.pop_back();
    switch (l.closing) {
        case Closing::None: break;
        case Closing::Row: {
            ImGui::PopID();
            remember(l.id, l.measured);
            // A row opened 20 high whose content measured 32 moves the parent on by 32 at once, so
            // what follows does not overlap it; the row itself opens at 32 next time.
            next(ImVec2(l.right - l.left, std::max(l.height, l.measured)));
            break;
        }
        case Closing::RightToLeft: {
            ImGui::PopID();
            // Tab goes left to right, as the items show, not in the order they were placed.
            const auto first = focusables_.begin() + static_cast<std::ptrdiff_t>(l.focus_start);
            std::stable_sort(first, focusables_.end(), [](const Focusable& a, const Focusable& b) {
                return a.rect.GetCenter().x < b.rect.GetCenter().x;
            });
            Layout& parent = top();
            parent.measured = std::max(parent.measured, l.measured);
            // The scope used up the rest of the row, so the cursor goes to the right edge.
            parent.cursor.x = parent.right;
            parent.first = false;
            break;
        }
        case Closing::ColumnInRow: {
            ImGui::PopID();
            // With a left edge of 50 and a rightmost x of 170, the width is 120.
            const ImVec2 size(std::max(l.measured - l.left, 0.0f), std::max(l.cursor.y - l.top, 0.0f));
            remember(l.id, size.x);
            remember(l.id + 1, size.y);
            Layout& parent = top();
            next_in(parent, size);
            break;
        }
        case Closing::Column: {
            ImGui::PopID();
            next(ImVec2(l.right - l.left, std::max(l.cursor.y - l.top, 0.0f)));
            break;
        }
        case Closing::BottomUp: {
            ImGui::PopID();
            // Tab goes top to bottom, as the items show, not in the order they were placed.
            const auto first = focusables_.begin() + static_cast<std::ptrdiff_t>(l.focus_start);
            std::stable_sort(first, focusables_.end(), [](const Focusable& a, const Focusable& b) {
                return a.rect.GetCenter().y < b.rect.GetCenter().y;
            });
            // The whole claimed height counts, however little was placed; it is 0 if the parent's
            // cursor was already past its bottom.
            next(ImVec2(l.right - l.left, std::max(l.bottom - l.top, 0.0f)));
            break;
        }
        case Closing::Frame: {
            ImGui::PopID();
            const FrameStyle& f = l.frame;
            // l.top lies below the top margin, so both margins are added back: 40 of content with
            // margins of 8 gives 56.
            const float height = (l.cursor.y - l.top) + f.inner_margin.top + f.inner_margin.bottom;
            remember(l.id, height);
            const ImVec2 max(l.frame_min.x + l.frame_width, l.frame_min.y + height);
            ImDrawListSplitter& splitter = splitters_[static_cast<std::size_t>(l.splitter)];
            // Channel 0 is merged beneath channel 1, which puts the fill and outline behind
            // content already drawn.
            splitter.SetCurrentChannel(&painter(), 0);
            painter().AddRectFilled(l.frame_min, max, f.fill, f.radius);
            if (f.outline_width > 0.0f) {
                const float half = f.outline_width * 0.5f;
                painter().AddRect(ImVec2(l.frame_min.x + half, l.frame_min.y + half),
                                  ImVec2(max.x - half, max.y - half), f.outline, f.radius, 0, f.outline_width);
            }
            splitter.Merge(&painter());
            --splitters_used_;
            next(ImVec2(l.frame_width, height));
            break;
        }
        case Closing::Region: {
            ImGui::PopClipRect();
            ImGui::PopID();
            break;
        }
        case Closing::ScrollArea: close_scroll_area(l); break;
        case Closing::Window: {
            if (l.min_width > 0.0f) {
                ImGuiWindow* w = ImGui::GetCurrentWindow();
                // ImGui sizes the window from CursorMaxPos, so the minimum must be in place before
                // End: a left edge of 20 and a min_width of 300 make it reach at least 320.
                w->DC.CursorMaxPos.x = std::max(w->DC.CursorMaxPos.x, l.left + l.min_width);
            }
            ImGui::End();
            layer_ = l.outer_layer;
            rank_ = l.outer_rank;
            break;
        }
        case Closing::Id:
        case Closing::Group: {
            // A group shares its parent's layout as an identity scope does, but has no ImGui ID to
            // pop here.
            if (l.closing == Closing::Id) ImGui::PopID();
            Layout& parent = top();
            // The identity scope shares its parent's layout: hand the advance back.
            parent.cursor = l.cursor;
            parent.first = l.first;
            parent.measured = l.measured;
            parent.seq = l.seq;
            break;
        }
    }
    if (l.closes_group) close_group();
}

}  // namespace ui::kit
