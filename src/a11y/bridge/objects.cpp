/*
 * Keeps one ATK object for each node and one for the application, and turns the difference between
 * two trees into ATK signals. update() tells removals, rebuilds the indexes, creates and tells the
 * new objects, then tells changed fields and at last the focus. Questions go from an id through
 * index_ to a node of tree_, so index_ and children_ have to be rebuilt whenever tree_ is
 * replaced. Requests go the other way: request() queues them and wakes the owner, which collects
 * them with take_requests().
 */
#include "a11y/bridge/objects.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "a11y/bridge/accessible.h"

namespace a11y::bridge {

namespace {

// What a reader may ask, bounded: requests beyond these wait for the frame that takes them.
constexpr std::size_t kMostRequests = 64;
// Counted in bytes, as it is compared with std::string::size().
constexpr std::size_t kLongestText = 64 * 1024;

// Lets children_of() return a reference even for an index that is not in the tree.
const std::vector<int> kNoChildren;

// ATK counts text in characters, not bytes: "é" is two bytes in UTF-8 but counts as one.
gint characters(const std::string& text) { return static_cast<gint>(g_utf8_strlen(text.c_str(), -1)); }

// The states a reader sees change when one of ours does.
void notify_state(AtkObject* object, State state, bool on) {
    switch (state) {
        // One state of ours can stand for two of ATK's, and both are told so that they never
        // disagree for a reader.
        case State::Enabled:
            atk_object_notify_state_change(object, ATK_STATE_ENABLED, on);
            atk_object_notify_state_change(object, ATK_STATE_SENSITIVE, on);
            return;
        case State::Showing:
            atk_object_notify_state_change(object, ATK_STATE_VISIBLE, on);
            atk_object_notify_state_change(object, ATK_STATE_SHOWING, on);
            return;
        case State::Focusable: atk_object_notify_state_change(object, ATK_STATE_FOCUSABLE, on); return;
        case State::Focused:
            atk_object_notify_state_change(object, ATK_STATE_FOCUSED, on);
            // The focus tracker is told only of a gain, since its call names the object that now
            // has the focus. ATK has deprecated it, hence the macros around the call.
            if (on) {
                G_GNUC_BEGIN_IGNORE_DEPRECATIONS
                atk_focus_tracker_notify(object);
                G_GNUC_END_IGNORE_DEPRECATIONS
            }
            return;
        case State::Selectable: atk_object_notify_state_change(object, ATK_STATE_SELECTABLE, on); return;
        case State::Selected: atk_object_notify_state_change(object, ATK_STATE_SELECTED, on); return;
        case State::Checkable: atk_object_notify_state_change(object, ATK_STATE_CHECKABLE, on); return;
        case State::Checked: atk_object_notify_state_change(object, ATK_STATE_CHECKED, on); return;
        case State::Editable: atk_object_notify_state_change(object, ATK_STATE_EDITABLE, on); return;
        case State::Modal: atk_object_notify_state_change(object, ATK_STATE_MODAL, on); return;
        case State::Active: atk_object_notify_state_change(object, ATK_STATE_ACTIVE, on); return;
    }
}

// The text that changed, as what was taken out and what was put in between a common start and a
// common end (in characters): typing one letter tells one letter.
void tell_text(AtkObject* object, const std::string& before, const std::string& after) {
    // From "cat" to "cart" the common start is "ca", so start is 2; the common end is "t", which
    // leaves nothing removed and "r" inserted at 2.
    const char* a = before.c_str();
    const char* b = after.c_str();
    gint start = 0;
    while (*a != '\0' && *b != '\0' && g_utf8_get_char(a) == g_utf8_get_char(b)) {
        a = g_utf8_next_char(a);
        b = g_utf8_next_char(b);
        ++start;
    }
    const char* a_end = before.c_str() + before.size();
    const char* b_end = after.c_str() + after.size();
    // The end scan stops where the start scan did, so no character counts for both. From "aa" to
    // "aaa" the start takes both letters of the old text, and one "a" is inserted at 2.
    while (a_end > a && b_end > b) {
        const char* pa = g_utf8_prev_char(a_end);
        const char* pb = g_utf8_prev_char(b_end);
        if (g_utf8_get_char(pa) != g_utf8_get_char(pb)) break;
        a_end = pa;
        b_end = pb;
    }
    const std::string removed(a, a_end);
    const std::string inserted(b, b_end);
    // The removal goes first, so the same start is right for both signals: "ab" to "xb" removes
    // "a" at 0, then inserts "x" at 0.
    if (!removed.empty()) {
        g_signal_emit_by_name(object, "text-remove", start, characters(removed), removed.c_str());
    }
    if (!inserted.empty()) {
        g_signal_emit_by_name(object, "text-insert", start, characters(inserted), inserted.c_str());
    }
}

}  // namespace

// The root is made before the members declared after it, the tree among them, are constructed, so
// make_accessible() may keep the reference to this object but must not ask it anything yet.
Objects::Objects(std::string application_name, std::function<void()> wake)
    : application_name_(std::move(application_name)),
      wake_(std::move(wake)),
      root_(GObjectPtr<AtkObject>::adopt(make_accessible(*this, kApplication, 0))) {}

// Readers may hold references that outlast ours, so each object is made defunct before its
// reference is dropped and stops answering from this one.
Objects::~Objects() {
    for (auto& [id, object] : objects_) make_defunct(object.get());
    objects_.clear();
    make_defunct(root_.get());
}

// The pointer leads into tree_ and holds only until the next update().
const Node* Objects::node(NodeId id) const {
    const int i = index(id);
    return i < 0 ? nullptr : &tree_.nodes[static_cast<std::size_t>(i)];
}

int Objects::index(NodeId id) const {
    const auto found = index_.find(id);
    return found == index_.end() ? -1 : found->second;
}

AtkObject* Objects::object(NodeId id) const {
    if (id == kApplication) return root_.get();
    const auto found = objects_.find(id);
    return found == objects_.end() ? nullptr : found->second.get();
}

// Takes the -1 that index() gives for an unknown id and answers with no children.
const std::vector<int>& Objects::children_of(int i) const {
    return i >= 0 && static_cast<std::size_t>(i) < children_.size() ? children_[static_cast<std::size_t>(i)] : kNoChildren;
}

AtkObject* Objects::parent_of(NodeId id) const {
    if (id == kApplication) return nullptr;
    const Node* n = node(id);
    if (n == nullptr) return nullptr;
    // A node without a parent is the top of its tree, and the application stands above it.
    if (n->parent < 0) return root_.get();
    return object(tree_.nodes[static_cast<std::size_t>(n->parent)].id);
}

int Objects::child_count(NodeId id) const {
    // The application's only child is the tree's first node, or none while the tree is empty.
    if (id == kApplication) return tree_.nodes.empty() ? 0 : 1;
    return static_cast<int>(children_of(index(id)).size());
}

AtkObject* Objects::child(NodeId id, int i) const {
    if (id == kApplication) return i == 0 && !tree_.nodes.empty() ? object(tree_.nodes[0].id) : nullptr;
    const std::vector<int>& children = children_of(index(id));
    if (i < 0 || static_cast<std::size_t>(i) >= children.size()) return nullptr;
    return object(tree_.nodes[static_cast<std::size_t>(children[static_cast<std::size_t>(i)])].id);
}

int Objects::index_in_parent(NodeId id) const {
    if (id == kApplication) return -1;
    const int i = index(id);
    if (i < 0) return -1;
    const int parent = tree_.nodes[static_cast<std::size_t>(i)].parent;
    // The top node is the application's single child, hence place 0; -1 is kept for the
    // application itself and for ids that are gone.
    if (parent < 0) return 0;
    const std::vector<int>& siblings = children_of(parent);
    const auto at = std::find(siblings.begin(), siblings.end(), i);
    return at == siblings.end() ? -1 : static_cast<int>(at - siblings.begin());
}

// Bounds are scaled to pixels and cut towards zero: x 10.5 at a scale of 1.5 is 15.75 and becomes
// 15. The window's rectangle is the base; screen coordinates add the window's place, parent
// coordinates subtract the parent's corner. For a node without a parent, parent coordinates equal
// window ones.
AtkRectangle Objects::extents(const Node& n, AtkCoordType coords) const {
    const float scale = placement_.pixels_per_point;
    AtkRectangle r{static_cast<gint>(n.bounds.x * scale), static_cast<gint>(n.bounds.y * scale),
                   static_cast<gint>(n.bounds.width * scale), static_cast<gint>(n.bounds.height * scale)};
    if (coords == ATK_XY_SCREEN) {
        r.x += placement_.x;
        r.y += placement_.y;
    } else if (coords == ATK_XY_PARENT && n.parent >= 0) {
        const AtkRectangle p = extents(tree_.nodes[static_cast<std::size_t>(n.parent)], ATK_XY_WINDOW);
        r.x -= p.x;
        r.y -= p.y;
    }
    return r;
}

AtkObject* Objects::at_point(NodeId within, int x, int y, AtkCoordType coords) const {
    const int top = within == kApplication ? 0 : index(within);
    if (top < 0 || tree_.nodes.empty()) return nullptr;
    const Node& origin = tree_.nodes[static_cast<std::size_t>(top)];
    if (coords == ATK_XY_SCREEN) {
        x -= placement_.x;
        y -= placement_.y;
    } else if (coords == ATK_XY_PARENT) {
        const AtkRectangle p = extents(origin, ATK_XY_WINDOW);
        x += p.x;
        y += p.y;
    }
    const auto inside = [&](const Node& n) {
        const AtkRectangle r = extents(n, ATK_XY_WINDOW);
        // The right and bottom edges are outside: x 10 with width 5 covers 10 to 14, so neighbours
        // that touch do not both claim a point.
        return n.states.has(State::Showing) && x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
    };
    // Depth first, the last node under the point within the subtree is the deepest, topmost one.
    int found = -1;
    std::vector<bool> in_subtree(tree_.nodes.size(), false);
    in_subtree[static_cast<std::size_t>(top)] = true;
    // One pass is enough as long as parents stand before their children in the tree, because the
    // parent's mark is then already settled. The scan starts after `top`, so only its descendants
    // can be found.
    for (std::size_t i = static_cast<std::size_t>(top) + 1; i < tree_.nodes.size(); ++i) {
        const int parent = tree_.nodes[i].parent;
        in_subtree[i] = parent >= 0 && in_subtree[static_cast<std::size_t>(parent)];
        if (in_subtree[i] && inside(tree_.nodes[i])) found = static_cast<int>(i);
    }
    return found < 0 ? nullptr : object(tree_.nodes[static_cast<std::size_t>(found)].id);
}

// A request that comes while the queue is full, or whose text is too long, is dropped without
// waking anyone. take_requests() empties the queue and so makes room again.
void Objects::request(Request r) {
    if (requests_.size() >= kMostRequests) return;
    if (r.text.size() > kLongestText) return;
    requests_.push_back(std::move(r));
    // Woken only after the request is queued, so has_requests() is already true for whoever wakes.
    if (wake_) wake_();
}

void Objects::set_active(bool active) {
    if (active == active_) return;
    active_ = active;
    // Without a tree there is no frame to tell, but active() already answers with the new value.
    if (tree_.nodes.empty()) return;
    AtkObject* frame = object(tree_.nodes[0].id);
    atk_object_notify_state_change(frame, ATK_STATE_ACTIVE, active);
    g_signal_emit_by_name(frame, active ? "activate" : "deactivate");
}

// Children are added in tree order, which fixes the places that child() and index_in_parent()
// report.
void Objects::reindex() {
    index_.clear();
    index_.reserve(tree_.nodes.size());
    children_.assign(tree_.nodes.size(), {});
    for (std::size_t i = 0; i < tree_.nodes.size(); ++i) {
        index_.emplace(tree_.nodes[i].id, static_cast<int>(i));
        const int parent = tree_.nodes[i].parent;
        if (parent >= 0) children_[static_cast<std::size_t>(parent)].push_back(static_cast<int>(i));
    }
}

void Objects::create(NodeId id) {
    const Node* n = node(id);
    if (n == nullptr) return;
    // The interfaces are chosen from the node as it is now, and the object's GType follows from
    // them.
    objects_[id] = GObjectPtr<AtkObject>::adopt(make_accessible(*this, id, interfaces_of(*n)));
}

void Objects::update(Tree tree) {
    // An unchanged tree costs one comparison and sends no signal.
    if (tree == tree_) return;
    Tree before = std::exchange(tree_, std::move(tree));
    const TreeChanges changes = diff(before, tree_);
    std::unordered_map<NodeId, int> old_index;
    old_index.reserve(before.nodes.size());
    for (std::size_t i = 0; i < before.nodes.size(); ++i) old_index.emplace(before.nodes[i].id, static_cast<int>(i));

    // Gone: told to the parent that stays, from the last child backwards so that each index holds.
    std::vector<std::vector<int>> old_children(before.nodes.size());
    for (std::size_t i = 0; i < before.nodes.size(); ++i) {
        const int parent = before.nodes[i].parent;
        if (parent >= 0) old_children[static_cast<std::size_t>(parent)].push_back(static_cast<int>(i));
    }
    std::vector<GObjectPtr<AtkObject>> gone;
    for (const NodeId id : changes.removed) {
        auto found = objects_.find(id);
        if (found == objects_.end()) continue;
        // The reference moves here so that the object outlives its entry in objects_ and can still
        // be passed along with the signal.
        gone.push_back(std::move(found->second));
        objects_.erase(found);
    }
    const std::unordered_set<NodeId> removed_ids(changes.removed.begin(), changes.removed.end());
    const std::unordered_set<NodeId> added_ids(changes.added.begin(), changes.added.end());
    const auto removed = [&](NodeId id) { return removed_ids.contains(id); };
    for (std::size_t k = 0; k < changes.removed.size(); ++k) {
        const Node& n = before.nodes[static_cast<std::size_t>(old_index.at(changes.removed[k]))];
        AtkObject* child = gone[k].get();
        if (n.parent < 0) {
            g_signal_emit_by_name(root_.get(), "children-changed::remove", 0, child);
            continue;
        }
        const Node& parent = before.nodes[static_cast<std::size_t>(n.parent)];
        // Only the top of a removed subtree is told: if node 5 goes together with its child 6, the
        // parent of 5 hears of 5 and nothing is sent for 6.
        if (removed(parent.id)) continue;
        const std::vector<int>& siblings = old_children[static_cast<std::size_t>(n.parent)];
        const auto at = std::find(siblings.begin(), siblings.end(), old_index.at(n.id));
        g_signal_emit_by_name(object(parent.id), "children-changed::remove", static_cast<guint>(at - siblings.begin()),
                              child);
    }
    // Only now, since the signals above carry these objects.
    for (GObjectPtr<AtkObject>& object : gone) make_defunct(object.get());
    gone.clear();

    // Has to come before create(), which finds the node through index_.
    reindex();
    for (const NodeId id : changes.added) create(id);
    // All new objects exist before the first is told, so a reader that walks down from an added
    // node finds its children. As with removals, only the top of an added subtree is told.
    for (const NodeId id : changes.added) {
        const Node& n = *node(id);
        if (n.parent >= 0 && added_ids.contains(tree_.nodes[static_cast<std::size_t>(n.parent)].id)) continue;
        AtkObject* parent = parent_of(id);
        g_signal_emit_by_name(parent, "children-changed::add", static_cast<guint>(index_in_parent(id)), object(id));
        if (n.parent < 0) g_signal_emit_by_name(object(id), "create");
    }
    for (const TreeChanges::Changed& changed : changes.changed) {
        // Needs every changed id to have been in the old tree; at() throws otherwise.
        const int was = old_index.at(changed.id);
        tell_changed(changed, &before.nodes[static_cast<std::size_t>(was)]);
    }
    tell_focus();
}

// The focus is told last, once the rest has changed, and once per move: to a node that got it,
// whether it was there before or is new.
void Objects::tell_focus() {
    const auto now = std::find_if(tree_.nodes.begin(), tree_.nodes.end(),
                                  [](const Node& n) { return n.states.has(State::Focused); });
    // kApplication stands for no focus here, as no node has that id.
    const NodeId focused = now == tree_.nodes.end() ? kApplication : now->id;
    // When the focus moves from node 3 to node 7, tell_changed() has told 3 of its loss, and 7 is
    // told of its gain here. A later tree with the focus still on 7 stops at this line.
    if (focused == focused_) return;
    focused_ = focused;
    if (focused != kApplication) notify_state(object(focused), State::Focused, true);
}

void Objects::tell_changed(const TreeChanges::Changed& changed, const Node* old_node) {
    AtkObject* obj = object(changed.id);
    const Node* now = node(changed.id);
    if (obj == nullptr || now == nullptr) return;
    const Fields told = changed.told;
    if (told.has(Field::Name)) g_object_notify(G_OBJECT(obj), "accessible-name");
    if (told.has(Field::Description)) g_object_notify(G_OBJECT(obj), "accessible-description");
    if (told.has(Field::Value)) g_object_notify(G_OBJECT(obj), "accessible-value");
    if (told.has(Field::Text) && old_node != nullptr) {
        // A missing text counts as empty, so text that appears is told as one insertion and text
        // that vanishes as one removal.
        tell_text(obj, old_node->text.value_or(""), now->text.value_or(""));
    }
    if (told.has(Field::States)) {
        // Focus last: a reader that hears of the focus then finds the rest already changed.
        for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
            const auto state = static_cast<State>(bit);
            if (state == State::Focused) continue;
            const bool was = changed.before.has(state);
            const bool is = now->states.has(state);
            if (was != is) notify_state(obj, state, is);
            // Ends the walk over the bits, so Active has to stay the highest state; one above it
            // would not be told.
            if (bit == static_cast<std::uint32_t>(State::Active)) break;
        }
        // Only the loss is told here; a gain is left to tell_focus(), which would otherwise tell
        // it a second time.
        if (changed.before.has(State::Focused) && !now->states.has(State::Focused)) {
            notify_state(obj, State::Focused, false);
        }
    }
}

}  // namespace a11y::bridge
