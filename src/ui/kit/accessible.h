#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "a11y/tree.h"
#include "a11y/tree_builder.h"

namespace ui::kit {

// What a view says of the next node of the accessible tree where its item alone does not tell a
// screen reader enough: what a symbol means, a card's whole content, a custom widget's role and
// value, a clock's text that changes every second.
struct Describe {
    std::optional<a11y::Role> role;
    std::string name;  // read instead of the caption (a symbol's meaning, a card's content)
    std::string description;
    std::optional<a11y::Range> range;
    std::optional<std::string> text;
    std::optional<std::int64_t> tick;  // changes are told when this mark moves (see a11y::Node)
    std::optional<bool> checked;       // an item that shows an on or off state of its own
    std::optional<bool> selected;      // the one chosen of several (the tab shown)
    bool modal = false;                // a window that keeps the keyboard to itself
    bool hidden = false;               // drawn for the eye only: what it says is told already
};

// Short forms of what views say most.
inline Describe described_as(std::string_view description) {
    Describe d;
    d.description = description;
    return d;
}
inline Describe named(std::string_view name) {
    Describe d;
    d.name = name;
    return d;
}
inline Describe as(a11y::Role role, std::string_view name = {}) {
    Describe d;
    d.role = role;
    d.name = name;
    return d;
}
inline Describe unread() {
    Describe d;
    d.hidden = true;
    return d;
}

// The kinds of item the layer lays out, as a reader is first told of them.
enum class ItemKind : std::uint8_t {
    Button,    // a push button
    Choice,    // a button that shows whether it is chosen (a filter, a weekday, a scene)
    CheckBox,  // a check box or a switch
    Slider,
    Field,  // a single-line text field
    Link,
    Area,   // items already placed, made one control
    Label,
    Shape,  // something painted that a view describes (a progress ring)
};

// One laid out item, for its node.
struct ItemNote {
    ImGuiID id = 0;
    ItemKind kind = ItemKind::Button;
    std::string_view caption;
    ImRect rect;
    bool enabled = true;
    bool selected = false;  // chosen, checked, the tab shown
    std::optional<a11y::Range> range = std::nullopt;
    const std::string* text = nullptr;
    bool outside_content = false;  // drawn beyond the window's content (a title bar's button)
};

// One frame's part of what a screen reader reads: the tree the layer fills as the frame lays out
// its items (node 0 the window's frame), and the requests a reader made since the last frame,
// which the layer applies to the items they name as those are laid out (a default action is a
// click; a new text, a new value; the keyboard focus). Given to a Ui only while a reader is
// connected: without one the layer does no accessibility work at all.
class Accessibility {
public:
    Accessibility(std::string_view title, ImVec2 window_size, std::vector<a11y::Request> requests);

    // The request of this kind for this item, taken (it is done once).
    std::optional<a11y::Request> take(ImGuiID id, a11y::Request::Kind kind);
    a11y::TreeBuilder& builder() { return builder_; }
    // What the view said of the next node, taken.
    std::optional<Describe> take_description() { return std::exchange(next_, std::nullopt); }
    // Adds to what was said of the next node: what is said now wins where both say something.
    void describe_next(Describe d);
    a11y::Tree take_tree() { return builder_.take(); }

private:
    a11y::TreeBuilder builder_;
    std::vector<a11y::Request> requests_;
    std::optional<Describe> next_;
};

// The longest name and text a node carries: a reader needs no more, and a frame copies no more
// however long a label a user gave.
inline constexpr std::size_t kLongestName = 512;
inline constexpr std::size_t kLongestText = 16 * 1024;

}  // namespace ui::kit
