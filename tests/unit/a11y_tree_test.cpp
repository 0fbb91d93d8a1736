/*
 * Checks how an accessibility tree is built and how two of them are compared. Apart from the first
 * and the last, the tests build the same window twice, alter one of the two and look at what
 * a11y::diff returns: ids removed, ids added, and changed nodes with the fields told for them.
 * Nodes are matched between trees by id, while parents and children are positions in Tree::nodes,
 * which is why the tests go through find to turn an id into a position. The last test gives a node
 * a tick, and its moving value is told only when that tick changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "a11y/tree_builder.h"
#include "a11y/tree_diff.h"

namespace {

using a11y::Field;
using a11y::Node;
using a11y::NodeId;
using a11y::Role;
using a11y::State;
using a11y::Tree;
using a11y::TreeBuilder;

Node make(NodeId id, Role role, std::string name = {}) {
    Node n;
    n.id = id;
    n.role = role;
    n.name = std::move(name);
    n.states = State::Enabled | State::Showing;
    return n;
}

// A window with a tab bar, a button and a list of cards with the given ids.
Tree window(std::vector<NodeId> cards, const std::string& button = "Start", bool focus_on_button = false) {
    // Positions follow the order of adding: frame 0, tab bar 1, tabs 2 and 3, button 4, list 5,
    // cards from 6. Card ids must stay clear of 1 to 6, because two nodes with one id do not both
    // keep it.
    TreeBuilder b(make(1, Role::Frame, "VESPERLY"));
    b.open(make(2, Role::PageTabList));
    b.add(make(3, Role::PageTab, "Pomodoro"));
    b.add(make(4, Role::PageTab, "Timers"));
    b.close();
    Node start = make(5, Role::PushButton, button);
    start.states.set(State::Focused, focus_on_button);
    b.add(start);
    b.open(make(6, Role::List));
    for (const NodeId id : cards) b.add(make(id, Role::ListItem, "card " + std::to_string(id)));
    b.close();
    return b.take();
}

TEST(AccessibleTree, BuilderNestsGroupsAndKeepsIdsApart) {
    TreeBuilder b(make(1, Role::Frame));
    b.open(make(2, Role::List));
    // Rows of a list that all carry the list's identity, and one node whose id is 0.
    const int first = b.add(make(9, Role::ListItem));
    const int second = b.add(make(9, Role::ListItem));
    b.close();
    const int loose = b.add(make(0, Role::Label));
    const Tree t = b.take();
    ASSERT_EQ(t.nodes.size(), 5u);
    // A parent is a position, not an id: the list is at 1 and the frame at 0, so the label added
    // after close() hangs from the frame.
    EXPECT_EQ(t.nodes[static_cast<std::size_t>(first)].parent, 1);
    EXPECT_EQ(t.nodes[static_cast<std::size_t>(loose)].parent, 0);
    EXPECT_EQ(t.children(1), (std::vector<int>{first, second}));
    std::set<NodeId> ids;
    for (const Node& n : t.nodes) ids.insert(n.id);
    EXPECT_EQ(ids.size(), t.nodes.size());
    EXPECT_FALSE(ids.contains(0));
    // The same frame built again gives the same ids: the second row stays the second row.
    TreeBuilder again(make(1, Role::Frame));
    again.open(make(2, Role::List));
    again.add(make(9, Role::ListItem));
    again.add(make(9, Role::ListItem));
    // Position 3 is the second row. The list is still open here and no label follows it, so the id
    // given to a repeated row must not depend on what comes later.
    EXPECT_EQ(again.take().nodes[3].id, t.nodes[3].id);
}

TEST(AccessibleTree, DiffOfTheSameTreeIsEmpty) {
    EXPECT_TRUE(a11y::diff(window({10, 11}), window({10, 11})).empty());
}

TEST(AccessibleTree, DiffTellsAddedAndRemovedNodes) {
    // Card 11 goes from second to first place in the list, yet counts as neither moved nor
    // changed: no surviving card has changed sides with it.
    const a11y::TreeChanges c = a11y::diff(window({10, 11}), window({11, 12}));
    EXPECT_EQ(c.removed, std::vector<NodeId>{10});
    EXPECT_EQ(c.added, std::vector<NodeId>{12});
    EXPECT_TRUE(c.changed.empty());
}

TEST(AccessibleTree, DiffTellsWhichFieldsChanged) {
    const a11y::TreeChanges c = a11y::diff(window({}, "Start"), window({}, "Pause", true));
    ASSERT_EQ(c.changed.size(), 1u);
    EXPECT_EQ(c.changed[0].id, 5u);
    EXPECT_TRUE(c.changed[0].told.has(Field::Name));
    EXPECT_TRUE(c.changed[0].told.has(Field::States));
    EXPECT_FALSE(c.changed[0].told.has(Field::Bounds));
    EXPECT_FALSE(c.changed[0].before.has(State::Focused));
}

// Each case keeps the ids and alters what a node is, so the id must appear both as removed and as
// added. A new role on list 6 takes its cards along, giving 6, 10 and 11.
TEST(AccessibleTree, ANodeThatBecameSomethingElseIsReplacedWithItsSubtree) {
    struct Case {
        const char* what;
        void (*change)(Tree&);
        std::vector<NodeId> replaced;
    };
    const Case cases[] = {
        {"another role", [](Tree& t) { t.nodes[t.find(6)].role = Role::Panel; }, {6, 10, 11}},
        {"a value now", [](Tree& t) { t.nodes[t.find(5)].range = a11y::Range{1, 0, 2, 1}; }, {5}},
        {"a text now", [](Tree& t) { t.nodes[t.find(10)].text = "x"; }, {10}},
        {"an action now", [](Tree& t) { t.nodes[t.find(10)].activatable = true; }, {10}},
        {"editable now", [](Tree& t) { t.nodes[t.find(10)].states.set(State::Editable); }, {10}},
        // The cards swap places: the list is told again in its new order.
        {"moved", [](Tree& t) { std::swap(t.nodes[t.find(10)].id, t.nodes[t.find(11)].id); }, {10, 11}},
        {"another parent", [](Tree& t) { t.nodes[t.find(11)].parent = 0; }, {11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree after = window({10, 11});
        c.change(after);
        const a11y::TreeChanges changes = a11y::diff(window({10, 11}), after);
        std::vector<NodeId> removed = changes.removed;
        std::vector<NodeId> added = changes.added;
        // Removed ids come children first, so the two lists are sorted before they are held
        // against one expectation; the order itself has its own test below.
        std::sort(removed.begin(), removed.end());
        std::sort(added.begin(), added.end());
        EXPECT_EQ(removed, c.replaced);
        EXPECT_EQ(added, c.replaced);
    }
}

TEST(AccessibleTree, RemovedComeChildrenFirstAndAddedParentsFirst) {
    Tree before = window({10, 11});
    Tree after = window({10, 11});
    after.nodes[after.find(6)].role = Role::Panel;
    const a11y::TreeChanges c = a11y::diff(before, after);
    EXPECT_EQ(c.removed, (std::vector<NodeId>{11, 10, 6}));
    EXPECT_EQ(c.added, (std::vector<NodeId>{6, 10, 11}));
}

TEST(AccessibleTree, ATickingNodeIsToldOnlyWhenItsMarkMoves) {
    const auto countdown = [](int seconds) {
        TreeBuilder b(make(1, Role::Frame));
        Node bar = make(2, Role::ProgressBar, "Time left");
        bar.range = a11y::Range{static_cast<double>(seconds), 0, 1500, 0};
        bar.text = std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
        // Minutes left, rounded up: 600 and 599 both give 10, 541 gives 10 and 540 gives 9, 1
        // gives 1 and 0 gives 0.
        bar.tick = (seconds + 59) / 60;
        b.add(bar);
        return b.take();
    };
    // 10:00 to 9:59 moves the mark, 9:59 to 9:58 does not, 0:01 to 0:00 (the end) does.
    struct Case {
        int from;
        int to;
        bool told;
    };
    for (const Case c : {Case{600, 599, false}, Case{599, 598, false}, Case{541, 540, true}, Case{1, 0, true}}) {
        SCOPED_TRACE(c.from);
        const a11y::TreeChanges changes = a11y::diff(countdown(c.from), countdown(c.to));
        // The bar is listed even when its tick stood still; the new value then sits in quiet
        // instead of told.
        ASSERT_EQ(changes.changed.size(), 1u);
        EXPECT_EQ(changes.changed[0].told.has(Field::Value), c.told);
        EXPECT_EQ(changes.changed[0].told.has(Field::Text), c.told);
        EXPECT_EQ(changes.changed[0].quiet.has(Field::Value), !c.told);
    }
    // What does not move with the clock is told at once, between marks too.
    Tree after = countdown(598);
    // 599 and 598 share tick 10, so the value stays quiet while the focus, which has no part in
    // the tick, is told.
    after.nodes[1].states.set(State::Focused);
    const a11y::TreeChanges changes = a11y::diff(countdown(599), after);
    EXPECT_TRUE(changes.changed[0].told.has(Field::States));
    EXPECT_FALSE(changes.changed[0].told.has(Field::Value));
}

}  // namespace
