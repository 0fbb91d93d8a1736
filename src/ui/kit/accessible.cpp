// The accessible tree of a frame: nodes for the items the layer lays out, groups for the scopes
// views mark, and the requests of a screen reader applied to the items they name.
#include "ui/kit/accessible.h"

#include <algorithm>

#include "ui/kit/ui.h"
#include "ui/kit/utf8.h"

namespace ui::kit {

namespace {

// The root of the tree. Its id is the hash of a fixed string, so it is the same in every frame,
// and its bounds start at 0, 0.
a11y::Node frame_node(std::string_view title, ImVec2 size) {
    a11y::Node n;
    n.id = ImHashStr("vesperly_frame");
    n.role = a11y::Role::Frame;
    n.name = title;
    n.states = a11y::State::Enabled | a11y::State::Showing;
    n.bounds = {0, 0, size.x, size.y};
    return n;
}

// Cuts by code points rather than bytes, so a long text in any language does not end in half a
// character.
std::string bounded(std::string_view text, std::size_t count) { return std::string(utf8::first_code_points(text, count)); }

a11y::Rect rect_of(const ImRect& r) { return {r.Min.x, r.Min.y, r.GetWidth(), r.GetHeight()}; }

// What a kind of item is to a reader, before a view says more.
a11y::Node node_of(ItemKind kind) {
    using a11y::Role;
    using a11y::State;
    a11y::Node n;
    // Items can be activated unless their kind clears this below, as sliders, fields, labels and
    // shapes do.
    n.activatable = true;
    switch (kind) {
        case ItemKind::Button: n.role = Role::PushButton; break;
        case ItemKind::Choice:
            n.role = Role::ToggleButton;
            n.states.set(State::Checkable);
            break;
        case ItemKind::CheckBox:
            n.role = Role::CheckBox;
            n.states.set(State::Checkable);
            break;
        case ItemKind::Slider:
            n.role = Role::Slider;
            n.activatable = false;
            break;
        case ItemKind::Field:
            n.role = Role::Entry;
            n.activatable = false;
            n.states.set(State::Editable);
            break;
        case ItemKind::Link: n.role = Role::Link; break;
        case ItemKind::Area: n.role = Role::PushButton; break;
        case ItemKind::Label:
            n.role = Role::Label;
            n.activatable = false;
            break;
        case ItemKind::Shape:
            n.role = Role::Label;
            n.activatable = false;
            break;
    }
    return n;
}

// Lays a view's description over what the item's kind gave. Fields left empty change nothing. The
// role goes first because the last line tests it: a button described as a progress bar can no
// longer be activated.
void apply(a11y::Node& n, Describe d) {
    if (d.role) n.role = *d.role;
    if (!d.name.empty()) n.name = bounded(d.name, kLongestName);
    if (!d.description.empty()) n.description = bounded(d.description, kLongestName);
    if (d.range) n.range = d.range;
    if (d.text) n.text = bounded(*d.text, kLongestText);
    if (d.tick) n.tick = d.tick;
    // A value of false still marks the node as checkable, which tells an unchecked item from one
    // that has no check at all.
    if (d.checked) n.states.set(a11y::State::Checkable).set(a11y::State::Checked, *d.checked);
    if (d.selected) n.states.set(a11y::State::Selectable).set(a11y::State::Selected, *d.selected);
    if (d.modal) n.states.set(a11y::State::Modal);
    if (n.role == a11y::Role::ProgressBar || n.role == a11y::Role::Label) n.activatable = false;
}

}  // namespace

Accessibility::Accessibility(std::string_view title, ImVec2 window_size, std::vector<a11y::Request> requests)
    : builder_(frame_node(title, window_size)), requests_(std::move(requests)) {}

// Several calls before one item add up to a single description: a later call replaces only the
// fields it gives, while modal and hidden stay set once any call sets them.
void Accessibility::describe_next(Describe d) {
    if (!next_) {
        next_ = std::move(d);
        return;
    }
    Describe& n = *next_;
    if (d.role) n.role = d.role;
    if (!d.name.empty()) n.name = std::move(d.name);
    if (!d.description.empty()) n.description = std::move(d.description);
    if (d.range) n.range = d.range;
    if (d.text) n.text = std::move(d.text);
    if (d.tick) n.tick = d.tick;
    if (d.checked) n.checked = d.checked;
    if (d.selected) n.selected = d.selected;
    n.modal = n.modal || d.modal;
    n.hidden = n.hidden || d.hidden;
}

// Hands out the first request that matches both id and kind and removes it, so one request acts
// once. A second equal request waits for the next call.
std::optional<a11y::Request> Accessibility::take(ImGuiID id, a11y::Request::Kind kind) {
    const auto found = std::find_if(requests_.begin(), requests_.end(),
                                    [&](const a11y::Request& r) { return r.id == id && r.kind == kind; });
    if (found == requests_.end()) return std::nullopt;
    // Moved out before the erase, which invalidates the iterator.
    a11y::Request taken = std::move(*found);
    requests_.erase(found);
    return taken;
}

// ---- the layer's side ---------------------------------------------------------------------------

void Ui::describe_next(Describe d) {
    if (a11y_ != nullptr) a11y_->describe_next(std::move(d));
}

// Builds the node in layers: the kind's defaults, then the item's own state, then the view's
// description, which therefore wins.
void Ui::tell(const ItemNote& item) {
    if (a11y_ == nullptr) return;
    a11y::Node n = node_of(item.kind);
    n.id = item.id;
    n.name = bounded(item.caption, kLongestName);
    n.bounds = rect_of(item.rect);
    const ImDrawList& p = painter();
    // The part of the item inside the clip rectangle. An item from y 90 to 130 under a clip that
    // ends at 100 leaves 90 to 100 and is showing; one that starts at 110 gives a minimum above
    // its maximum and is not.
    const ImRect shown(ImMax(item.rect.Min, p.GetClipRectMin()), ImMin(item.rect.Max, p.GetClipRectMax()));
    using a11y::State;
    const bool showing = item.outside_content || (shown.Min.x < shown.Max.x && shown.Min.y < shown.Max.y);
    n.states.set(State::Enabled, item.enabled).set(State::Showing, showing);
    if (n.activatable || n.role == a11y::Role::Slider || n.role == a11y::Role::Entry) {
        // ImGui's NavId is 0 when nothing has the focus, so without the test for 0 an item that
        // has no id would then be told as focused.
        n.states.set(State::Focusable, item.enabled).set(State::Focused, item.id != 0 && item.id == GImGui->NavId);
    }
    if (n.states.has(State::Checkable)) n.states.set(State::Checked, item.selected);
    if (item.range) n.range = *item.range;
    if (item.text) n.text = bounded(*item.text, kLongestText);
    // Taken before the hidden test, so that a hidden item uses up its description instead of
    // leaving it to the next item.
    std::optional<Describe> d = a11y_->take_description();
    if (d && d->hidden) return;
    if (d) apply(n, std::move(*d));
    a11y_->builder().add(std::move(n));
}

void Ui::open_group(a11y::Role role, std::string_view name, ImGuiID id) {
    if (a11y_ == nullptr) return;
    a11y::Node n;
    n.id = id;
    n.role = role;
    n.name = bounded(name, kLongestName);
    n.states = a11y::State::Enabled | a11y::State::Showing;
    if (std::optional<Describe> d = a11y_->take_description()) apply(n, std::move(*d));
    a11y_->builder().open(std::move(n));
    // Set only once a group is really open; without an accessible tree the function has already
    // returned.
    top().closes_group = true;
}

void Ui::close_group() {
    if (a11y_ == nullptr) return;
    a11y::TreeBuilder& b = a11y_->builder();
    const int index = b.current();
    // A group is as large as what it holds.
    const std::vector<a11y::Node>& nodes = b.tree().nodes;
    bool any = false;
    ImRect all;
    // Nodes are stored in the order they were added and this group is still open, so everything
    // after its index lies within it, nested groups included.
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < nodes.size(); ++i) {
        const a11y::Rect& r = nodes[i].bounds;
        const ImRect one(r.x, r.y, r.x + r.width, r.y + r.height);
        if (!any) {
            // The first rectangle replaces the default one. Adding it to the zero rectangle would
            // stretch the group to the window's corner.
            all = one;
            any = true;
        } else {
            all.Add(one);
        }
    }
    // Bounds already set are kept, and a group that holds nothing keeps its zero bounds.
    if (any && b.at(index).bounds == a11y::Rect{}) b.at(index).bounds = rect_of(all);
    b.close();
}

// Groups that share an identity scope are told apart by their order (a11y::TreeBuilder).
Scope Ui::group(a11y::Role role, std::string_view name, std::string_view id) {
    // The group copies the current layout, so items go on being placed as before. The copied
    // closes_group is cleared because it speaks of the outer scope's group, and the push comes
    // before open_group, which marks the layout on top.
    Layout l = top();
    l.closing = Closing::Group;
    l.closes_group = false;
    stack_.push_back(l);
    const std::string_view key = id.empty() ? std::string_view("##group") : id;
    open_group(role, name, ImGui::GetID(key.data(), key.data() + key.size()));
    return Scope(this);
}

// Tells of something painted without a control. A role or name in `more` wins over the arguments,
// and the item goes through tell, so clipping and hiding work as for other items.
void Ui::accessible_item(const ImRect& rect, a11y::Role role, std::string_view name, Describe more) {
    if (a11y_ == nullptr) return;
    if (!more.role) more.role = role;
    if (more.name.empty()) more.name = name;
    const ImGuiID id = ImGui::GetID("##shape");
    a11y_->describe_next(std::move(more));
    tell({id, ItemKind::Shape, {}, rect});
}

std::optional<double> Ui::requested_value(const Response& item) { return requested_number(item.id); }

std::optional<double> Ui::requested_number(ImGuiID id) {
    // An id of 0 names no item, so no request is looked up for it.
    if (a11y_ == nullptr || id == 0) return std::nullopt;
    const std::optional<a11y::Request> r = a11y_->take(id, a11y::Request::Kind::SetValue);
    return r ? std::optional<double>(r->value) : std::nullopt;
}

bool Ui::requested(ImGuiID id, a11y::Request::Kind kind) {
    // A true answer uses the request up: asking again for the same id and kind gives false unless
    // another one is queued.
    return a11y_ != nullptr && a11y_->take(id, kind).has_value();
}

std::optional<std::string> Ui::requested_text(ImGuiID id) {
    if (a11y_ == nullptr) return std::nullopt;
    std::optional<a11y::Request> r = a11y_->take(id, a11y::Request::Kind::SetText);
    return r ? std::optional<std::string>(std::move(r->text)) : std::nullopt;
}

}  // namespace ui::kit
