#pragma once

#include <unordered_map>

#include "a11y/tree.h"

namespace a11y {

// Builds a frame's tree as the layout opens and closes its groups: a node added goes under the
// group open at the time. Two nodes of one frame never share an id: a repeated one is made unique
// by how often it came before (a list whose rows all carry the same identity still tells its rows
// apart, in their order).
class TreeBuilder {
public:
    explicit TreeBuilder(Node root);

    // Adds a node under the open group; its index.
    int add(Node node);
    // Adds a node and opens it as the group of what follows, until close().
    int open(Node node);
    void close();
    // The node at an index, to complete it once its contents are known (a group's bounds).
    Node& at(int index) { return tree_.nodes[static_cast<std::size_t>(index)]; }
    // The index of the group open now.
    int current() const { return open_.back(); }
    const Tree& tree() const { return tree_; }
    Tree take();

private:
    NodeId unique(NodeId id);

    Tree tree_;
    std::vector<int> open_;
    std::unordered_map<NodeId, int> seen_;  // how often each id came
};

// Mixes a number into an id (a row's index into its list's identity, say).
NodeId mix(NodeId id, std::uint64_t with);

}  // namespace a11y
