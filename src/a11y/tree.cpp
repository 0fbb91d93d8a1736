/*
 * Assembles one frame's nodes in depth-first order and searches them by plain scans. A stack of
 * indices, with the root at its bottom, gives each added node its parent. Ids pass through a count
 * of those already used, which starts afresh once the tree is taken.
 */
#include "a11y/tree.h"

#include "a11y/tree_builder.h"

namespace a11y {

int Tree::find(NodeId id) const {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

std::vector<int> Tree::children(int index) const {
    std::vector<int> found;
    // A parent comes before its children, so nothing up to the index itself can match.
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < nodes.size(); ++i) {
        if (nodes[i].parent == index) found.push_back(static_cast<int>(i));
    }
    return found;
}

NodeId mix(NodeId id, std::uint64_t with) {
    // splitmix64's finaliser over the pair: well spread, cheap, the same on every run.
    std::uint64_t z = id ^ (with + 0x9E3779B97F4A7C15ull + (id << 6) + (id >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

TreeBuilder::TreeBuilder(Node root) {
    root.parent = -1;
    root.id = unique(root.id);
    tree_.nodes.push_back(std::move(root));
    open_.push_back(0);
}

int TreeBuilder::add(Node node) {
    node.parent = open_.back();
    node.id = unique(node.id);
    tree_.nodes.push_back(std::move(node));
    return static_cast<int>(tree_.nodes.size() - 1);
}

int TreeBuilder::open(Node node) {
    const int index = add(std::move(node));
    open_.push_back(index);
    return index;
}

void TreeBuilder::close() {
    // The root's entry stays, so one close too many changes nothing and add() still finds a
    // parent.
    if (open_.size() > 1) open_.pop_back();
}

Tree TreeBuilder::take() {
    open_.assign(1, 0);
    seen_.clear();
    return std::move(tree_);
}

NodeId TreeBuilder::unique(NodeId id) {
    if (id == 0) id = mix(0, 1);  // 0 is no node's
    int& times = seen_[id];
    if (times++ == 0) return id;
    // The count is already raised here: the second node with id 5 gets mix(5, 2), the third mix(5,
    // 3).
    NodeId other = mix(id, static_cast<std::uint64_t>(times));
    while (seen_.contains(other)) other = mix(other, static_cast<std::uint64_t>(times));
    // Counted as well, so a later node arriving with this very id is changed in its turn.
    seen_[other] = 1;
    return other;
}

}  // namespace a11y
