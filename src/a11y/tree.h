#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace a11y {

// What a screen reader is told about the window, as plain values: one node for each thing it can
// read or operate, filled from what a frame laid out. Nothing here knows ATK or the toolkit.

// A node's identity, stable from frame to frame: the toolkit's identity of the widget it stands
// for, never its caption (captions change with the language and with the state they show).
using NodeId = std::uint64_t;

enum class Role : std::uint8_t {
    Application,  // the program itself, above its window (the bridge's root)
    Frame,        // the window
    Panel,        // a group of controls (the top bar, a card's buttons)
    Dialog,       // a window over the window, with its title
    Alert,        // something that wants attention now (a ringing alarm)
    PageTabList,  // the navigation bar
    PageTab,      // one of its tabs
    PushButton,
    ToggleButton,  // a button that stays pressed (checked) or not
    CheckBox,      // a check box or a switch
    Slider,
    SpinButton,  // a time wheel, a stepper's number
    Entry,       // a single-line text field
    List,
    ListItem,  // a timer's or an alarm's card
    Link,
    Label,
    ProgressBar,
    ScrollPane,
};

// States, as bits.
enum class State : std::uint32_t {
    Enabled = 1u << 0,
    Focusable = 1u << 1,
    Focused = 1u << 2,
    Selectable = 1u << 3,
    Selected = 1u << 4,
    Checkable = 1u << 5,
    Checked = 1u << 6,
    Showing = 1u << 7,  // some of it is on screen (not scrolled away, not hidden)
    Editable = 1u << 8,
    Modal = 1u << 9,
    Active = 1u << 10,  // the window has the desktop's focus
};

class States {
public:
    constexpr States() = default;
    constexpr States(State s) : bits_(static_cast<std::uint32_t>(s)) {}  // NOLINT: a state is a set of one
    constexpr bool has(State s) const { return (bits_ & static_cast<std::uint32_t>(s)) != 0; }
    constexpr States& set(State s, bool on = true) {
        const auto bit = static_cast<std::uint32_t>(s);
        bits_ = on ? bits_ | bit : bits_ & ~bit;
        return *this;
    }
    constexpr std::uint32_t bits() const { return bits_; }
    constexpr bool operator==(const States&) const = default;
    constexpr States operator|(State s) const { return States(*this).set(s); }

private:
    std::uint32_t bits_ = 0;
};
constexpr States operator|(State a, State b) { return States(a) | b; }

// A rectangle in the window's coordinates, in points.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool operator==(const Rect&) const = default;
};

// The number a slider, a wheel or a progress bar shows.
struct Range {
    double value = 0;
    double min = 0;
    double max = 0;
    double step = 0;  // 0: any value
    bool operator==(const Range&) const = default;
};

struct Node {
    NodeId id = 0;
    int parent = -1;  // index in Tree::nodes (parents come before their children); -1 for the root
    Role role = Role::Panel;
    std::string name;         // the visible caption, as shown (translated)
    std::string description;  // a field's hint, a card's details
    States states;
    bool activatable = false;  // its default action does what a click does
    Rect bounds;
    std::optional<Range> range;
    std::optional<std::string> text;  // readable text (an entry's contents, a countdown)
    // A node whose value or text moves with the clock (a countdown): changes of it are told to the
    // reader only when this mark changes (once a minute, and at the end), however often it is read.
    std::optional<std::int64_t> tick;

    bool operator==(const Node&) const = default;
};

// The nodes of one frame, depth first: node 0 is the window's frame.
struct Tree {
    std::vector<Node> nodes;

    bool operator==(const Tree&) const = default;
    // The index of the node with this id, or -1.
    int find(NodeId id) const;
    // The indices of a node's children, in order.
    std::vector<int> children(int index) const;
};

// Something a reader asked for, done in the next frame.
struct Request {
    enum class Kind : std::uint8_t {
        Activate,  // the default action: what a click does
        SetText,   // a field's new text
        SetValue,  // a slider's or a wheel's new value
        Focus,     // give it the keyboard focus
    };
    Kind kind = Kind::Activate;
    NodeId id = 0;
    std::string text;
    double value = 0;

    bool operator==(const Request&) const = default;
};

}  // namespace a11y
