#include "a11y/tree_diff.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace a11y {

namespace {

using Index = std::unordered_map<NodeId, int>;

Index index_of(const Tree& tree) {
    Index index;
    index.reserve(tree.nodes.size());
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) index.emplace(tree.nodes[i].id, static_cast<int>(i));
    return index;
}

NodeId parent_id(const Tree& tree, const Node& node) {
    return node.parent < 0 ? 0 : tree.nodes[static_cast<std::size_t>(node.parent)].id;
}

// The same object for a reader: same kind, same place, same interfaces.
bool same_kind(const Tree& before, const Node& a, const Tree& after, const Node& b) {
    return a.role == b.role && a.range.has_value() == b.range.has_value() && a.text.has_value() == b.text.has_value() &&
           a.activatable == b.activatable && a.states.has(State::Editable) == b.states.has(State::Editable) &&
           (a.parent < 0) == (b.parent < 0) && parent_id(before, a) == parent_id(after, b);
}

Fields fields_changed(const Node& a, const Node& b) {
    Fields f;
    if (a.name != b.name) f.add(Field::Name);
    if (a.description != b.description) f.add(Field::Description);
    if (!(a.states == b.states)) f.add(Field::States);
    if (!(a.bounds == b.bounds)) f.add(Field::Bounds);
    if (a.range != b.range) f.add(Field::Value);
    if (a.text != b.text) f.add(Field::Text);
    return f;
}

// Of a ticking node, what moves with the clock is told only when its mark moves.
void split_quiet(const Node& a, const Node& b, Fields all, TreeChanges::Changed& out) {
    constexpr std::uint16_t kClockBits = static_cast<std::uint16_t>(Field::Name) |
                                         static_cast<std::uint16_t>(Field::Value) |
                                         static_cast<std::uint16_t>(Field::Text);
    const bool between_marks = a.tick.has_value() && b.tick.has_value() && a.tick == b.tick;
    const std::uint16_t quiet = between_marks ? all.bits & kClockBits : 0;
    out.quiet.bits = quiet;
    out.told.bits = all.bits & static_cast<std::uint16_t>(~quiet);
}

// Children kept under the same parent that changed their order: they are replaced, so that the
// reader's copy of the list is in the new order.
std::unordered_set<NodeId> reordered(const Tree& before, const Tree& after, const std::unordered_set<NodeId>& kept) {
    std::unordered_map<NodeId, std::vector<NodeId>> order_before;
    std::unordered_map<NodeId, std::vector<NodeId>> order_after;
    for (const Node& n : before.nodes) {
        if (kept.contains(n.id)) order_before[parent_id(before, n)].push_back(n.id);
    }
    for (const Node& n : after.nodes) {
        if (kept.contains(n.id)) order_after[parent_id(after, n)].push_back(n.id);
    }
    std::unordered_set<NodeId> moved;
    for (const auto& [parent, ids] : order_after) {
        if (order_before[parent] == ids) continue;
        moved.insert(ids.begin(), ids.end());
    }
    return moved;
}

}  // namespace

TreeChanges diff(const Tree& before, const Tree& after) {
    TreeChanges changes;
    const Index old_index = index_of(before);

    // Kept: in both, the same kind of object, under a parent that is kept too (parents come
    // first, so a parent's fate is known when its children are looked at).
    std::unordered_set<NodeId> kept;
    for (const Node& b : after.nodes) {
        const auto found = old_index.find(b.id);
        if (found == old_index.end()) continue;
        const Node& a = before.nodes[static_cast<std::size_t>(found->second)];
        if (!same_kind(before, a, after, b)) continue;
        if (b.parent >= 0 && !kept.contains(after.nodes[static_cast<std::size_t>(b.parent)].id)) continue;
        kept.insert(b.id);
    }
    for (const NodeId id : reordered(before, after, kept)) kept.erase(id);
    // A replaced node takes its subtree with it.
    for (const Node& b : after.nodes) {
        if (b.parent >= 0 && !kept.contains(after.nodes[static_cast<std::size_t>(b.parent)].id)) kept.erase(b.id);
    }

    for (auto it = before.nodes.rbegin(); it != before.nodes.rend(); ++it) {
        if (!kept.contains(it->id)) changes.removed.push_back(it->id);
    }
    for (const Node& b : after.nodes) {
        if (!kept.contains(b.id)) {
            changes.added.push_back(b.id);
            continue;
        }
        const Node& a = before.nodes[static_cast<std::size_t>(old_index.at(b.id))];
        const Fields all = fields_changed(a, b);
        if (all.empty()) continue;
        TreeChanges::Changed changed{b.id, {}, {}, a.states};
        split_quiet(a, b, all, changed);
        changes.changed.push_back(changed);
    }
    return changes;
}

}  // namespace a11y
