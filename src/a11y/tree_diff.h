#pragma once

#include <cstdint>
#include <vector>

#include "a11y/tree.h"

namespace a11y {

// What of a node changed between two frames, as bits.
enum class Field : std::uint16_t {
    Name = 1u << 0,
    Description = 1u << 1,
    States = 1u << 2,
    Bounds = 1u << 3,
    Value = 1u << 4,
    Text = 1u << 5,
};

struct Fields {
    std::uint16_t bits = 0;
    bool has(Field f) const { return (bits & static_cast<std::uint16_t>(f)) != 0; }
    void add(Field f) { bits |= static_cast<std::uint16_t>(f); }
    bool empty() const { return bits == 0; }
    bool operator==(const Fields&) const = default;
};

// How one frame's tree differs from the one before, in what a reader must be told.
struct TreeChanges {
    struct Changed {
        NodeId id = 0;
        Fields told;    // changes the reader is told of
        Fields quiet;   // changes of a ticking node between its marks: taken, not told
        States before;  // the states it had
        bool operator==(const Changed&) const = default;
    };

    // Nodes of the tree before that are gone, children before their parents. A node that became
    // something else (another role, another parent, it lost or gained a value, a text, its action
    // or being editable, or it moved among its siblings) is removed and added again.
    std::vector<NodeId> removed;
    // Nodes that are new, parents before their children.
    std::vector<NodeId> added;
    std::vector<Changed> changed;

    bool empty() const { return removed.empty() && added.empty() && changed.empty(); }
};

TreeChanges diff(const Tree& before, const Tree& after);

}  // namespace a11y
