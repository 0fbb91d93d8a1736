#include "ui/kit/ui.h"

#include <algorithm>
#include <cmath>

#include <imgui_stdlib.h>

namespace ui::kit {

namespace {

constexpr float kHuge = 1.0e7f;

Color state_fill(bool hovered, bool held) {
    if (held) return rgb(palette::kBorder);
    if (hovered) return rgb(palette::kHover);
    return rgb(palette::kCard);
}

Color state_button_fill(bool hovered, bool held) {
    if (held) return rgb(0x373737);
    if (hovered) return rgb(0x464646);
    return rgb(0x3C3C3C);
}

Color state_border(bool hovered, bool held) {
    return hovered && !held ? rgb(palette::kAccent) : rgb(palette::kBorder);
}

Color state_stroke(bool hovered, bool held) {
    return hovered || held ? rgb(palette::kText) : rgb(palette::kSecondary);
}

Color faded(Color c, float alpha) {
    const float a = static_cast<float>((c >> IM_COL32_A_SHIFT) & 0xFF) * alpha;
    return (c & ~IM_COL32_A_MASK) | (static_cast<ImU32>(a) << IM_COL32_A_SHIFT);
}

}  // namespace

Scope::~Scope() {
    if (ui_ != nullptr) ui_->end_scope();
}

Ui::Ui(const Fonts& fonts, app::Platform& platform, Recorder* recorder)
    : fonts_(fonts), platform_(platform), recorder_(recorder) {}

Ui::~Ui() = default;

ImVec2 Ui::screen_size() const { return ImGui::GetIO().DisplaySize; }

bool Ui::landscape() const {
    const ImVec2 s = screen_size();
    return s.x > s.y;
}

Ui::Layout& Ui::top() { return stack_.back(); }
const Ui::Layout& Ui::top() const { return stack_.back(); }

ImGuiID Ui::child_id() {
    Layout& l = top();
    return ImGui::GetID(reinterpret_cast<const void*>(static_cast<std::intptr_t>(++l.seq)));
}

float Ui::remembered(ImGuiID id, float fallback) const {
    return ImGui::GetStateStorage()->GetFloat(id, fallback);
}

void Ui::remember(ImGuiID id, float value) { ImGui::GetStateStorage()->SetFloat(id, value); }

void Ui::record(std::string_view caption, const ImRect& rect, bool enabled, bool selected) {
    if (recorder_ != nullptr) recorder_->add(caption, rect.Min, rect.Max, enabled, selected);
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
    l.first = false;
}

// ---- scopes ------------------------------------------------------------------------------------

Scope Ui::open(const Layout& layout) {
    // Widgets inside a scope take their identity from it, so equal captions in different rows differ.
    ImGui::PushID(static_cast<int>(layout.id));
    stack_.push_back(layout);
    return Scope(this);
}

Scope Ui::row(const RowStyle& style) {
    Layout& parent = top();
    const ImGuiID id = child_id();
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
    l.measured = style.min_height;
    l.id = id;
    return open(l);
}

Scope Ui::right_to_left(float spacing) {
    Layout& parent = top();
    Layout l;
    l.kind = Kind::RightToLeft;
    l.closing = Closing::RightToLeft;
    l.left = parent.kind == Kind::Row ? parent.cursor.x + (parent.first ? 0.0f : parent.spacing) : parent.left;
    l.right = parent.right;
    l.top = parent.kind == Kind::Row ? parent.top : parent.cursor.y;
    l.height = parent.kind == Kind::Row ? parent.height : kInteractiveHeight;
    l.bottom = l.top + l.height;
    l.cursor = ImVec2(l.right, l.top);
    l.spacing = spacing;
    l.measured = 0;
    l.id = child_id();
    return open(l);
}

Scope Ui::column(Align align, float spacing) {
    Layout& parent = top();
    const ImGuiID id = child_id();
    Layout l;
    l.kind = Kind::Vertical;
    l.align = align;
    l.spacing = spacing;
    l.id = id;
    if (parent.kind == Kind::Row || parent.kind == Kind::RightToLeft) {
        const ImVec2 size(remembered(id, 0.0f), remembered(id + 1, 0.0f));
        const ImVec2 pos = peek(parent, size);
        l.closing = Closing::ColumnInRow;
        l.left = pos.x;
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
    l.measured = l.left;
    return open(l);
}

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
    return open(l);
}

Scope Ui::frame(const FrameStyle& style, float width) {
    Layout& parent = top();
    const ImGuiID id = child_id();
    const float w = width >= 0.0f ? width
                    : parent.kind == Kind::Vertical ? parent.right - parent.left
                                                    : available().x;
    const ImVec2 pos = peek(parent, ImVec2(w, remembered(id, 0.0f)));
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
    ImGui::BeginChild(id, ImVec2(width, std::max(height, 1.0f)), false, ImGuiWindowFlags_NoBackground);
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

void Ui::virtual_rows(int count, float row_height, const std::function<void(int)>& build) {
    Layout& l = top();
    const float left = l.left;
    const float width = l.right - l.left;
    ImGui::SetCursorScreenPos(ImVec2(left, l.cursor.y + (l.first ? 0.0f : l.spacing)));
    ImGuiListClipper clipper;
    clipper.Begin(count, row_height + kItemSpacing);
    while (clipper.Step()) {
        for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
            const float y0 = ImGui::GetCursorScreenPos().y;
            top().cursor = ImVec2(left, y0);
            top().first = true;
            ImGui::PushID(r);
            build(r);
            ImGui::PopID();
            ImGui::SetCursorScreenPos(ImVec2(left, y0));
            ImGui::Dummy(ImVec2(width, row_height));
        }
    }
    clipper.End();
    top().cursor = ImVec2(left, ImGui::GetCursorScreenPos().y - kItemSpacing);
    top().first = false;
}

Scope Ui::push_id(int id) {
    ImGui::PushID(id);
    Layout l = top();
    l.closing = Closing::Id;
    stack_.push_back(l);
    return Scope(this);
}

Scope Ui::push_id(const char* id) {
    ImGui::PushID(id);
    Layout l = top();
    l.closing = Closing::Id;
    stack_.push_back(l);
    return Scope(this);
}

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
    stack_.push_back(l);
    return stack_.back();
}

Scope Ui::panel(const char* id, const ImRect& rect, const FrameStyle& style) {
    ImGui::SetNextWindowPos(rect.Min);
    ImGui::SetNextWindowSize(rect.GetSize());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(style.inner_margin.left, style.inner_margin.top));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, style.radius);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, style.fill);
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse |
                     ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    if (style.outline_width > 0.0f) {
        const float half = style.outline_width * 0.5f;
        painter().AddRect(ImVec2(rect.Min.x + half, rect.Min.y + half), ImVec2(rect.Max.x - half, rect.Max.y - half),
                          style.outline, style.radius, 0, style.outline_width);
    }
    Layout& l = base_for_window(Closing::Window);
    l.right = rect.Max.x - style.inner_margin.right;
    l.bottom = rect.Max.y - style.inner_margin.bottom;
    return Scope(this);
}

Scope Ui::dialog(const char* title, bool* open) {
    const ImVec2 s = screen_size();
    ImGui::SetNextWindowPos(ImVec2(s.x * 0.5f, s.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::Begin(title, open,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
    base_for_window(Closing::Window);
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
    top().right = kHuge;
    top().bottom = kHuge;
    return Scope(this);
}

void Ui::end_scope() {
    Layout l = top();
    stack_.pop_back();
    switch (l.closing) {
        case Closing::None: break;
        case Closing::Row: {
            ImGui::PopID();
            remember(l.id, l.measured);
            next(ImVec2(l.right - l.left, std::max(l.height, l.measured)));
            break;
        }
        case Closing::RightToLeft: {
            ImGui::PopID();
            Layout& parent = top();
            parent.measured = std::max(parent.measured, l.measured);
            parent.cursor.x = parent.right;
            parent.first = false;
            break;
        }
        case Closing::ColumnInRow: {
            ImGui::PopID();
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
            next(ImVec2(l.right - l.left, std::max(l.bottom - l.top, 0.0f)));
            break;
        }
        case Closing::Frame: {
            ImGui::PopID();
            const FrameStyle& f = l.frame;
            const float height = (l.cursor.y - l.top) + f.inner_margin.top + f.inner_margin.bottom;
            remember(l.id, height);
            const ImVec2 max(l.frame_min.x + l.frame_width, l.frame_min.y + height);
            ImDrawListSplitter& splitter = splitters_[static_cast<std::size_t>(l.splitter)];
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
        case Closing::ScrollArea: {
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
            break;
        }
        case Closing::Window: {
            if (l.min_width > 0.0f) {
                ImGuiWindow* w = ImGui::GetCurrentWindow();
                w->DC.CursorMaxPos.x = std::max(w->DC.CursorMaxPos.x, l.left + l.min_width);
            }
            ImGui::End();
            break;
        }
        case Closing::Id: {
            ImGui::PopID();
            Layout& parent = top();
            // The identity scope shares its parent's layout: hand the advance back.
            parent.cursor = l.cursor;
            parent.first = l.first;
            parent.measured = l.measured;
            parent.seq = l.seq;
            break;
        }
    }
}

// ---- items -------------------------------------------------------------------------------------

ImRect Ui::allocate(ImVec2 size) { return next(size); }

Response Ui::interact(const ImRect& rect, std::string_view id, bool sense_drag) {
    Response r;
    r.rect = rect;
    const ImGuiID gid = ImGui::GetID(id.data(), id.data() + id.size());
    if (!ImGui::ItemAdd(rect, gid)) return r;
    bool hovered = false;
    bool held = false;
    r.clicked = ImGui::ButtonBehavior(rect, gid, &hovered, &held);
    r.hovered = hovered;
    if (r.clicked) r.click_pos = ImGui::GetIO().MousePos;
    if (sense_drag && held && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)) {
        r.dragging = true;
        r.drag_delta = ImGui::GetIO().MouseDelta;
        // A drag is not a click.
        if (ImGui::GetIO().MouseDragMaxDistanceSqr[0] > 16.0f) r.clicked = false;
    }
    if (sense_drag && r.clicked && ImGui::GetIO().MouseDragMaxDistanceSqr[0] > 16.0f) r.clicked = false;
    record(display_part(id), rect, true, false);
    return r;
}

ImVec2 Ui::text_size(std::string_view text, float size, Family family) const {
    const Font f = fonts_.get(family, size);
    if (f.font == nullptr) return {0, size};
    return f.font->CalcTextSizeA(f.size, kHuge, 0.0f, text.data(), text.data() + text.size());
}

void Ui::label(std::string_view text, const TextStyle& style) {
    const ImVec2 size = text_size(text, style.size, style.family);
    const ImRect rect = next(size);
    const Font f = fonts_.get(style.family, style.size);
    painter().AddText(f.font, f.size, rect.Min, style.color, text.data(), text.data() + text.size());
}

void Ui::label_wrapped(std::string_view text, const TextStyle& style) {
    const Font f = fonts_.get(style.family, style.size);
    const float wrap = std::max(available().x, 1.0f);
    const ImVec2 size = f.font->CalcTextSizeA(f.size, kHuge, wrap, text.data(), text.data() + text.size());
    const ImRect rect = next(size);
    painter().AddText(f.font, f.size, rect.Min, style.color, text.data(), text.data() + text.size(), wrap);
}

void Ui::text_centred(ImVec2 centre, std::string_view text, const TextStyle& style) {
    const Font f = fonts_.get(style.family, style.size);
    const ImVec2 size = text_size(text, style.size, style.family);
    painter().AddText(f.font, f.size, ImVec2(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f), style.color,
                      text.data(), text.data() + text.size());
}

bool Ui::button(std::string_view caption, const ButtonStyle& style) {
    const std::string_view shown = display_part(caption);
    const ImVec2 text = text_size(shown, style.text_size, Family::Medium);
    ImVec2 size(text.x + style.padding.x * 2.0f, text.y + style.padding.y * 2.0f);
    size.x = std::max({size.x, style.min_size.x, kInteractiveWidth});
    size.y = std::max({size.y, style.min_size.y, kInteractiveHeight});
    if (style.size.x > 0.0f) size.x = style.size.x;
    if (style.size.y > 0.0f) size.y = style.size.y;
    const ImRect rect = next(size);
    const ImGuiID id = ImGui::GetID(caption.data(), caption.data() + caption.size());
    bool hovered = false;
    bool held = false;
    bool clicked = false;
    if (ImGui::ItemAdd(rect, id) && style.enabled) {
        clicked = ImGui::ButtonBehavior(rect, id, &hovered, &held);
    }
    const float alpha = style.enabled ? 1.0f : 0.5f;
    ImDrawList& p = painter();
    const bool framed = !style.frameless && (!style.selectable || style.selected || hovered || held);
    if (framed) {
        Color fill = style.fill.value_or(state_button_fill(hovered, held));
        if (style.selected) fill = rgb(palette::kAccent);
        p.AddRectFilled(rect.Min, rect.Max, faded(fill, alpha), style.radius);
        p.AddRect(ImVec2(rect.Min.x + 0.5f, rect.Min.y + 0.5f), ImVec2(rect.Max.x - 0.5f, rect.Max.y - 0.5f),
                  faded(state_border(hovered, held), alpha), style.radius, 0, 1.0f);
    }
    const Font f = fonts_.get(Family::Medium, style.text_size);
    const Color color = faded(style.text_color.value_or(rgb(palette::kText)), alpha);
    p.PushClipRect(rect.Min, rect.Max, true);
    p.AddText(f.font, f.size, ImVec2(rect.GetCenter().x - text.x * 0.5f, rect.GetCenter().y - text.y * 0.5f), color,
              shown.data(), shown.data() + shown.size());
    p.PopClipRect();
    record(shown, rect, style.enabled, style.selected);
    return clicked;
}

bool Ui::checkbox(std::string_view id, bool& value) {
    const ImRect rect = next(ImVec2(kInteractiveWidth, kInteractiveHeight));
    const ImGuiID gid = ImGui::GetID(id.data(), id.data() + id.size());
    bool hovered = false;
    bool held = false;
    bool clicked = false;
    if (ImGui::ItemAdd(rect, gid)) clicked = ImGui::ButtonBehavior(rect, gid, &hovered, &held);
    if (clicked) value = !value;
    const ImVec2 box_min(rect.Min.x, rect.GetCenter().y - kCheckboxSize * 0.5f);
    const ImVec2 box_max(box_min.x + kCheckboxSize, box_min.y + kCheckboxSize);
    ImDrawList& p = painter();
    p.AddRectFilled(box_min, box_max, state_fill(hovered, held), kCornerRadius);
    p.AddRect(ImVec2(box_min.x + 0.5f, box_min.y + 0.5f), ImVec2(box_max.x - 0.5f, box_max.y - 0.5f),
              state_border(hovered, held), kCornerRadius, 0, 1.0f);
    if (value) {
        const float pad = (kCheckboxSize - kCheckboxInner) * 0.5f;
        ImGui::RenderCheckMark(&p, ImVec2(box_min.x + pad, box_min.y + pad), state_stroke(hovered, held),
                               kCheckboxInner);
    }
    record(display_part(id), rect, true, value);
    return clicked;
}

bool Ui::slider(std::string_view id, float& value, float min, float max) {
    const float width = std::max(kSliderWidth, 0.0f);
    const ImRect rect = next(ImVec2(width, kInteractiveHeight));
    const ImGuiID gid = ImGui::GetID(id.data(), id.data() + id.size());
    bool hovered = false;
    bool held = false;
    if (ImGui::ItemAdd(rect, gid)) {
        ImGui::ButtonBehavior(rect, gid, &hovered, &held, ImGuiButtonFlags_PressedOnClick);
    }
    const float radius = kInteractiveHeight * 0.4f;
    const float x0 = rect.Min.x + radius;
    const float x1 = rect.Max.x - radius;
    const float span = max - min;
    bool changed = false;
    if (held && x1 > x0 && span > 0.0f) {
        const float t = std::clamp((ImGui::GetIO().MousePos.x - x0) / (x1 - x0), 0.0f, 1.0f);
        const float v = min + t * span;
        if (v != value) {
            value = v;
            changed = true;
        }
    }
    const float t = span > 0.0f ? std::clamp((value - min) / span, 0.0f, 1.0f) : 0.0f;
    const float cx = x0 + t * (x1 - x0);
    const float cy = rect.GetCenter().y;
    ImDrawList& p = painter();
    const float half = kSliderRail * 0.5f;
    p.AddRectFilled(ImVec2(rect.Min.x, cy - half), ImVec2(rect.Max.x, cy + half), rgb(palette::kCard), half);
    if (cx > rect.Min.x) {
        p.AddRectFilled(ImVec2(rect.Min.x, cy - half), ImVec2(cx, cy + half), rgb(palette::kAccent), half);
    }
    p.AddCircleFilled(ImVec2(cx, cy), radius, state_fill(hovered, held), 32);
    p.AddCircle(ImVec2(cx, cy), radius, state_stroke(hovered, held), 32, 1.0f);
    record(display_part(id), rect, true, false);
    return changed;
}

void Ui::progress_bar(float fraction, Color fill, float height) {
    const float width = std::max(available().x, 0.0f);
    const ImRect rect = next(ImVec2(width, height));
    const float f = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    const float radius = height * 0.5f;
    ImDrawList& p = painter();
    p.AddRectFilled(rect.Min, rect.Max, rgb(palette::kSunken), radius);
    if (f > 0.0f) {
        p.AddRectFilled(rect.Min, ImVec2(rect.Min.x + width * f, rect.Max.y), fill, radius);
    }
}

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

void Ui::hyperlink(const std::string& address, float size) {
    const ImVec2 text = text_size(address, size);
    const ImRect rect = next(text);
    const ImGuiID id = ImGui::GetID(address.c_str());
    bool hovered = false;
    bool held = false;
    bool clicked = false;
    if (ImGui::ItemAdd(rect, id)) clicked = ImGui::ButtonBehavior(rect, id, &hovered, &held);
    const Font f = fonts_.get(Family::Proportional, size);
    painter().AddText(f.font, f.size, rect.Min, rgb(palette::kAccent), address.c_str());
    if (hovered) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImGui::SetTooltip("%s", address.c_str());
    }
    if (clicked) platform_.open_url(address);
    record(address, rect, true, false);
}

ImDrawList& Ui::painter() { return *ImGui::GetWindowDrawList(); }

}  // namespace ui::kit
