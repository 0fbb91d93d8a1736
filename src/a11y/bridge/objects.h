#pragma once

#include <atk/atk.h>

#include <functional>
#include <unordered_map>
#include <vector>

#include "a11y/bridge.h"
#include "a11y/bridge/glib_ptr.h"
#include "a11y/tree.h"
#include "a11y/tree_diff.h"

namespace a11y::bridge {

// The application's id among the objects (no node has it: a tree's ids are never 0).
constexpr NodeId kApplication = 0;

// The accessible objects ATK hands to its bridge, one for each node of the current tree and one
// for the application above them, and what they answer from: the tree, where the window is, the
// queue of what readers asked for.
class Objects {
public:
    Objects(std::string application_name, std::function<void()> wake);
    ~Objects();
    Objects(const Objects&) = delete;
    Objects& operator=(const Objects&) = delete;

    AtkObject* root() const { return root_.get(); }
    // Takes the frame's tree and tells readers what changed.
    void update(Tree tree);
    const Tree& tree() const { return tree_; }
    void set_placement(const Placement& placement) { placement_ = placement; }
    void set_active(bool active);

    std::vector<Request> take_requests() { return std::exchange(requests_, {}); }
    bool has_requests() const { return !requests_.empty(); }

    // ---- what the objects answer from ----------------------------------------------------------
    // The node an object stands for; null for the application, or when it is gone.
    const Node* node(NodeId id) const;
    AtkObject* parent_of(NodeId id) const;
    int child_count(NodeId id) const;
    AtkObject* child(NodeId id, int i) const;  // not referenced
    int index_in_parent(NodeId id) const;
    const std::string& application_name() const { return application_name_; }
    bool active() const { return active_; }
    // A node's rectangle on screen (or in the window), in pixels.
    AtkRectangle extents(const Node& node, AtkCoordType coords) const;
    // The deepest showing node under a point, or null.
    AtkObject* at_point(NodeId within, int x, int y, AtkCoordType coords) const;
    void request(Request request);

private:
    const std::vector<int>& children_of(int index) const;
    int index(NodeId id) const;
    AtkObject* object(NodeId id) const;
    void reindex();
    void create(NodeId id);
    void tell(const TreeChanges& changes, const Tree& before);
    void tell_changed(const TreeChanges::Changed& changed, const Node* old_node);
    void tell_focus();

    std::string application_name_;
    std::function<void()> wake_;
    GObjectPtr<AtkObject> root_;
    Tree tree_;
    std::unordered_map<NodeId, int> index_;              // of tree_
    std::vector<std::vector<int>> children_;             // of tree_, by index
    std::unordered_map<NodeId, GObjectPtr<AtkObject>> objects_;
    Placement placement_;
    bool active_ = false;
    NodeId focused_ = kApplication;  // the node whose focus was told last
    std::vector<Request> requests_;
};

}  // namespace a11y::bridge
