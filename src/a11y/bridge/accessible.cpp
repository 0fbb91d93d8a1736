/*
 * Presents the nodes of the accessibility tree to ATK as GObjects. An object holds no copy of its
 * node, only an id and a pointer to the shared Objects, and calls that need the node look it up
 * there, so they answer from what Objects holds at that moment. Readers' wishes (focus, click,
 * value, text) change nothing here: they are checked against the node and handed to Objects as
 * Requests. An object is made with the set of interfaces that suits its node and ends with
 * make_defunct, after which it may live on in a reader's hands and gives empty answers.
 */
#include "a11y/bridge/accessible.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "a11y/bridge/objects.h"

namespace a11y::bridge {

namespace {

// GObject allocates this as plain zeroed memory and runs no C++ constructor, so the members have
// to be ones for which all-zero bytes are a valid start. The AtkObject must stay first: the same
// address is used as an AtkObject and as this struct.
struct VesperlyAccessible {
    AtkObject parent;
    // Not owned. It is also null between g_object_new and the assignment in make_accessible, and a
    // call in that gap is answered as for a defunct object.
    Objects* objects;  // null once defunct
    NodeId id;
};

// Adds no virtual functions of its own; it gives the type registration the class size, which may
// not be smaller than the parent's.
struct VesperlyAccessibleClass {
    AtkObjectClass parent;
};

// An unchecked cast. GObject interface pointers such as AtkText* or AtkValue* are the instance's
// own address, so this one helper serves the callbacks of all the interfaces.
VesperlyAccessible* self(gpointer object) { return static_cast<VesperlyAccessible*>(object); }

Objects* objects_of(gpointer object) { return self(object)->objects; }

// Null for a defunct object and for an id that Objects has no node for. A non-null result
// therefore also proves that objects_of is not null, which callers rely on when they use it
// unchecked afterwards.
const Node* node_of(gpointer object) {
    Objects* objects = objects_of(object);
    return objects != nullptr ? objects->node(self(object)->id) : nullptr;
}

// ---- AtkObject -------------------------------------------------------------------------------

const gchar* get_name(AtkObject* object) {
    // The returned string is borrowed from Objects or the node; ATK's caller does not free it. The
    // application's name is answered before the node lookup, because it comes from Objects itself.
    Objects* objects = objects_of(object);
    if (objects == nullptr) return nullptr;
    if (self(object)->id == kApplication) return objects->application_name().c_str();
    const Node* node = objects->node(self(object)->id);
    return node != nullptr ? node->name.c_str() : nullptr;
}

const gchar* get_description(AtkObject* object) {
    const Node* node = node_of(object);
    return node != nullptr ? node->description.c_str() : nullptr;
}

// Hands out a borrowed pointer, as ATK expects of get_parent, whereas ref_child has to give its
// caller a reference.
AtkObject* get_parent(AtkObject* object) {
    Objects* objects = objects_of(object);
    return objects != nullptr ? objects->parent_of(self(object)->id) : nullptr;
}

gint get_n_children(AtkObject* object) {
    Objects* objects = objects_of(object);
    return objects != nullptr ? objects->child_count(self(object)->id) : 0;
}

AtkObject* ref_child(AtkObject* object, gint i) {
    Objects* objects = objects_of(object);
    AtkObject* child = objects != nullptr ? objects->child(self(object)->id, i) : nullptr;
    // The caller will drop this reference when done; without it that unref would take away one
    // that belongs to someone else.
    if (child != nullptr) g_object_ref(child);
    return child;
}

gint get_index_in_parent(AtkObject* object) {
    Objects* objects = objects_of(object);
    return objects != nullptr ? objects->index_in_parent(self(object)->id) : -1;
}

AtkRole get_role(AtkObject* object) {
    if (objects_of(object) == nullptr) return ATK_ROLE_INVALID;
    if (self(object)->id == kApplication) return ATK_ROLE_APPLICATION;
    const Node* node = node_of(object);
    return node != nullptr ? atk_role(node->role) : ATK_ROLE_INVALID;
}

AtkLayer get_layer_of(gpointer object) {
    const Node* node = node_of(object);
    if (node == nullptr) return ATK_LAYER_INVALID;
    // The same three roles get the AtkWindow interface in interfaces_of; the two tests should
    // change together.
    const bool window = node->role == Role::Frame || node->role == Role::Dialog || node->role == Role::Alert;
    return window ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

AtkLayer get_layer(AtkObject* object) { return get_layer_of(object); }

// Translates the node's states into ATK's. Enabled and Showing each stand for a pair of ATK
// states, the table covers those with one counterpart, and the rest follows from the role and the
// window's focus.
void add_states(AtkStateSet* set, const Node& node, bool window_active) {
    const States s = node.states;
    if (s.has(State::Enabled)) {
        atk_state_set_add_state(set, ATK_STATE_ENABLED);
        atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
    }
    if (s.has(State::Showing)) {
        atk_state_set_add_state(set, ATK_STATE_VISIBLE);
        atk_state_set_add_state(set, ATK_STATE_SHOWING);
    }
    // The size is written out, so a new row needs a larger number; a number too large would leave
    // zeroed pairs at the end, which the loop would then test as if they were real.
    constexpr std::array<std::pair<State, AtkStateType>, 8> kPlain{{
        {State::Focusable, ATK_STATE_FOCUSABLE},
        {State::Focused, ATK_STATE_FOCUSED},
        {State::Selectable, ATK_STATE_SELECTABLE},
        {State::Selected, ATK_STATE_SELECTED},
        {State::Checkable, ATK_STATE_CHECKABLE},
        {State::Checked, ATK_STATE_CHECKED},
        {State::Editable, ATK_STATE_EDITABLE},
        {State::Modal, ATK_STATE_MODAL},
    }};
    for (const auto& [ours, theirs] : kPlain) {
        if (s.has(ours)) atk_state_set_add_state(set, theirs);
    }
    if (node.role == Role::Entry) atk_state_set_add_state(set, ATK_STATE_SINGLE_LINE);
    // The frame is active by the window's focus, which Objects keeps, while other nodes bring
    // their own Active state. Both may apply to one node, as adding a state twice leaves the set
    // the same.
    if (node.role == Role::Frame && window_active) atk_state_set_add_state(set, ATK_STATE_ACTIVE);
    if (s.has(State::Active)) atk_state_set_add_state(set, ATK_STATE_ACTIVE);
}

// The caller receives the new set and its reference. A defunct object reports DEFUNCT and nothing
// else; an object whose node is not found reports an empty set.
AtkStateSet* ref_state_set(AtkObject* object) {
    AtkStateSet* set = atk_state_set_new();
    Objects* objects = objects_of(object);
    if (objects == nullptr) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    if (const Node* node = objects->node(self(object)->id)) add_states(set, *node, objects->active());
    return set;
}

// ---- AtkComponent ----------------------------------------------------------------------------

void get_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
    // Stays in place when the node is gone, so the caller then reads a rectangle of zeros and not
    // uninitialised numbers. Each out pointer may be null when the caller does not want that part.
    AtkRectangle r{0, 0, 0, 0};
    const Node* node = node_of(component);
    if (node != nullptr) r = objects_of(component)->extents(*node, coords);
    if (x != nullptr) *x = r.x;
    if (y != nullptr) *y = r.y;
    if (width != nullptr) *width = r.width;
    if (height != nullptr) *height = r.height;
}

AtkObject* ref_accessible_at_point(AtkComponent* component, gint x, gint y, AtkCoordType coords) {
    Objects* objects = objects_of(component);
    AtkObject* found = objects != nullptr ? objects->at_point(self(component)->id, x, y, coords) : nullptr;
    if (found != nullptr) g_object_ref(found);
    return found;
}

gboolean grab_focus(AtkComponent* component) {
    const Node* node = node_of(component);
    if (node == nullptr || !node->states.has(State::Focusable)) return FALSE;
    // TRUE means that the request was passed on, not that the focus has already moved.
    objects_of(component)->request({Request::Kind::Focus, node->id, {}, 0});
    return TRUE;
}

AtkLayer component_layer(AtkComponent* component) { return get_layer_of(component); }

void component_init(gpointer iface, gpointer) {
    auto* i = static_cast<AtkComponentIface*>(iface);
    i->get_extents = get_extents;
    i->ref_accessible_at_point = ref_accessible_at_point;
    i->grab_focus = grab_focus;
    i->get_layer = component_layer;
}

// ---- AtkAction -------------------------------------------------------------------------------

constexpr const char* kClick = "click";

gboolean do_action(AtkAction* action, gint i) {
    const Node* node = node_of(action);
    // There is just the one action, at index 0. A disabled node still lists it in get_n_actions
    // but refuses it here.
    if (i != 0 || node == nullptr || !node->activatable || !node->states.has(State::Enabled)) return FALSE;
    objects_of(action)->request({Request::Kind::Activate, node->id, {}, 0});
    return TRUE;
}

gint get_n_actions(AtkAction* action) {
    const Node* node = node_of(action);
    return node != nullptr && node->activatable ? 1 : 0;
}

const gchar* get_action_name(AtkAction*, gint i) { return i == 0 ? kClick : nullptr; }

const gchar* get_action_description(AtkAction*, gint) { return nullptr; }

const gchar* get_keybinding(AtkAction*, gint) { return nullptr; }

void action_init(gpointer iface, gpointer) {
    auto* i = static_cast<AtkActionIface*>(iface);
    i->do_action = do_action;
    i->get_n_actions = get_n_actions;
    i->get_name = get_action_name;
    i->get_localized_name = get_action_name;
    i->get_description = get_action_description;
    i->get_keybinding = get_keybinding;
}

// ---- AtkValue --------------------------------------------------------------------------------

Range range_of(gpointer object) {
    // A node without a range yields a default Range, so the getters below need no null checks of
    // their own.
    const Node* node = node_of(object);
    return node != nullptr && node->range ? *node->range : Range{};
}

void set_double(GValue* value, double d) {
    // g_value_init takes only a value that has no type yet, so the GValue passed in must be zeroed
    // or unset.
    g_value_init(value, G_TYPE_DOUBLE);
    g_value_set_double(value, d);
}

void get_current_value(AtkValue* value, GValue* out) { set_double(out, range_of(value).value); }
void get_maximum_value(AtkValue* value, GValue* out) { set_double(out, range_of(value).max); }
void get_minimum_value(AtkValue* value, GValue* out) { set_double(out, range_of(value).min); }
void get_minimum_increment(AtkValue* value, GValue* out) { set_double(out, range_of(value).step); }

// Both setters, the GValue one and the plain double one, end here, so they share the same checks.
// A disabled node or one without a range drops the wish silently.
void ask_value(gpointer object, double wanted) {
    const Node* node = node_of(object);
    if (node == nullptr || !node->range || !node->states.has(State::Enabled)) return;
    if (node->role == Role::ProgressBar) return;  // shows, does not take
    // A range of 0 to 100 turns a wanted 130 into 100 and -5 into 0. std::clamp requires min not
    // to be greater than max, which the node's range has to keep. The step is not applied.
    const double clamped = std::clamp(wanted, node->range->min, node->range->max);
    objects_of(object)->request({Request::Kind::SetValue, node->id, {}, clamped});
}

gboolean set_current_value(AtkValue* value, const GValue* in) {
    // Without this test the transform below could fail and leave the double at 0, which would then
    // be asked for as a real value.
    if (!G_VALUE_HOLDS(in, G_TYPE_DOUBLE) && !g_value_type_transformable(G_VALUE_TYPE(in), G_TYPE_DOUBLE)) return FALSE;
    GValue d = G_VALUE_INIT;
    g_value_init(&d, G_TYPE_DOUBLE);
    // Copies a double as it is and converts other numbers, such as an int 7 to 7.0.
    g_value_transform(in, &d);
    ask_value(value, g_value_get_double(&d));
    g_value_unset(&d);
    return TRUE;
}

void get_value_and_text(AtkValue* value, gdouble* current, gchar** text) {
    const Node* node = node_of(value);
    if (current != nullptr) *current = range_of(value).value;
    // The caller frees the text, so it gets a copy and never the node's own buffer; null tells it
    // that there is no text to go with the number.
    if (text != nullptr) *text = node != nullptr && node->text ? g_strdup(node->text->c_str()) : nullptr;
}

AtkRange* get_range(AtkValue* value) {
    const Range r = range_of(value);
    // Makes a new AtkRange that the caller owns and frees. The null is the range's optional
    // description.
    return atk_range_new(r.min, r.max, nullptr);
}

gdouble get_increment(AtkValue* value) { return range_of(value).step; }

void set_value(AtkValue* value, const gdouble wanted) { ask_value(value, wanted); }

// Fills in both generations of ATK's value calls, those with GValue and those with plain doubles.
// They read through range_of and write through ask_value, so a reader gets the same numbers either
// way.
void value_init(gpointer iface, gpointer) {
    auto* i = static_cast<AtkValueIface*>(iface);
    i->get_current_value = get_current_value;
    i->get_maximum_value = get_maximum_value;
    i->get_minimum_value = get_minimum_value;
    i->get_minimum_increment = get_minimum_increment;
    i->set_current_value = set_current_value;
    i->get_value_and_text = get_value_and_text;
    i->get_range = get_range;
    i->get_increment = get_increment;
    i->set_value = set_value;
}

// ---- AtkText ---------------------------------------------------------------------------------

const std::string& text_of(gpointer object) {
    // Static, because the function returns a reference that must outlive the call even when there
    // is no text. Otherwise the reference points into the node, so code that edits the text copies
    // it first.
    static const std::string kNone;
    const Node* node = node_of(object);
    return node != nullptr && node->text ? *node->text : kNone;
}

// ATK counts offsets in characters, std::string in bytes: "Käse" has 4 characters in 5 bytes.
// Offsets are converted through GLib's UTF-8 functions before they touch the string.
gint character_count(const std::string& text) { return static_cast<gint>(g_utf8_strlen(text.c_str(), -1)); }

// The characters [start, end) of a text (end < 0: to the end), clamped to it.
gchar* slice(const std::string& text, gint start, gint end) {
    // Limits end first and then start to it, so a start beyond end gives an empty string, not a
    // negative length. For "Tee 5", (4, -1) becomes [4, 5) and gives "5"; (9, -1) becomes [5, 5)
    // and gives "". The result is newly allocated and the caller frees it.
    const gint count = character_count(text);
    if (end < 0 || end > count) end = count;
    start = std::clamp(start, 0, end);
    const char* from = g_utf8_offset_to_pointer(text.c_str(), start);
    const char* to = g_utf8_offset_to_pointer(text.c_str(), end);
    return g_strndup(from, static_cast<gsize>(to - from));
}

// The offset has to lie within the text, since g_utf8_offset_to_pointer does not check for the
// end; the loops in unit_at keep to that.
bool is_space_at(const std::string& text, gint offset) {
    const gunichar c = g_utf8_get_char(g_utf8_offset_to_pointer(text.c_str(), offset));
    return g_unichar_isspace(c) != 0;
}

// The character, the word (with the spaces after it) or the whole text around an offset.
void unit_at(const std::string& text, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
    const gint count = character_count(text);
    // The offset just after the last character is allowed, as a caret may stand there. A character
    // asked for at that place comes out as the empty range [count, count).
    offset = std::clamp(offset, 0, count);
    switch (granularity) {
        case ATK_TEXT_GRANULARITY_CHAR:
            *start = offset;
            *end = std::min(offset + 1, count);
            return;
        case ATK_TEXT_GRANULARITY_WORD: {
            // Goes back to the start of the word, then forward over its end and the spaces behind
            // it. In "al dente", offset 4 gives [3, 8), and offset 0 gives [0, 3), the space
            // included, so that consecutive words join without gaps.
            gint s = offset;
            while (s > 0 && !is_space_at(text, s - 1)) --s;
            gint e = offset;
            while (e < count && !is_space_at(text, e)) ++e;
            while (e < count && is_space_at(text, e)) ++e;
            *start = s;
            *end = e;
            return;
        }
        default:  // one line, one sentence, one paragraph: all of it
            *start = 0;
            *end = count;
            return;
    }
}

gchar* get_text(AtkText* text, gint start, gint end) { return slice(text_of(text), start, end); }

gchar* get_string_at_offset(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
    const std::string& t = text_of(text);
    // The range goes into locals first because the caller may pass null for start or end, while
    // the slice needs both.
    gint s = 0;
    gint e = 0;
    unit_at(t, offset, granularity, &s, &e);
    if (start != nullptr) *start = s;
    if (end != nullptr) *end = e;
    return slice(t, s, e);
}

// Maps the older boundary values to granularities, so that get_text_at_offset can share the newer
// call. Word start and word end give the same unit; the others fall to LINE, which unit_at answers
// with the whole text.
AtkTextGranularity granularity_of(AtkTextBoundary boundary) {
    switch (boundary) {
        case ATK_TEXT_BOUNDARY_CHAR: return ATK_TEXT_GRANULARITY_CHAR;
        case ATK_TEXT_BOUNDARY_WORD_START:
        case ATK_TEXT_BOUNDARY_WORD_END: return ATK_TEXT_GRANULARITY_WORD;
        default: return ATK_TEXT_GRANULARITY_LINE;
    }
}

gchar* get_text_at_offset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    return get_string_at_offset(text, offset, granularity_of(boundary), start, end);
}

gunichar get_character_at_offset(AtkText* text, gint offset) {
    const std::string& t = text_of(text);
    // Unlike the calls that clamp, this one answers 0 for an offset outside the text, the end
    // included, since there is no character to return.
    if (offset < 0 || offset >= character_count(t)) return 0;
    return g_utf8_get_char(g_utf8_offset_to_pointer(t.c_str(), offset));
}

gint get_character_count(AtkText* text) { return character_count(text_of(text)); }

// The caret stands after the text: where typing goes on in the program's fields.
gint get_caret_offset(AtkText* text) {
    const Node* node = node_of(text);
    return node != nullptr && node->states.has(State::Editable) ? character_count(text_of(text)) : 0;
}

void get_character_extents(AtkText* text, gint, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
    // Answers with the bounds of the whole node whichever character is asked about. The cast holds
    // because the base type implements AtkComponent for all the types made here.
    get_extents(ATK_COMPONENT(text), x, y, width, height, coords);
}

gint get_offset_at_point(AtkText*, gint, gint, AtkCoordType) { return -1; }
gint get_n_selections(AtkText*) { return 0; }

AtkAttributeSet* get_run_attributes(AtkText* text, gint, gint* start, gint* end) {
    // The whole text is reported as a single run; the null result is an empty attribute list.
    if (start != nullptr) *start = 0;
    if (end != nullptr) *end = character_count(text_of(text));
    return nullptr;
}

AtkAttributeSet* get_default_attributes(AtkText*) { return nullptr; }

void text_init(gpointer iface, gpointer) {
    auto* i = static_cast<AtkTextIface*>(iface);
    i->get_text = get_text;
    i->get_string_at_offset = get_string_at_offset;
    i->get_text_at_offset = get_text_at_offset;
    i->get_character_at_offset = get_character_at_offset;
    i->get_character_count = get_character_count;
    i->get_caret_offset = get_caret_offset;
    i->get_character_extents = get_character_extents;
    i->get_offset_at_point = get_offset_at_point;
    i->get_n_selections = get_n_selections;
    i->get_run_attributes = get_run_attributes;
    i->get_default_attributes = get_default_attributes;
}

// ---- AtkEditableText -------------------------------------------------------------------------

void ask_text(gpointer object, std::string wanted) {
    // Takes the complete new text, not the edit: insert and delete work on a copy and send the
    // result. The node's own text is left as it is. Nodes that are not editable ignore the wish.
    const Node* node = node_of(object);
    if (node == nullptr || !node->states.has(State::Editable)) return;
    objects_of(object)->request({Request::Kind::SetText, node->id, std::move(wanted), 0});
}

void set_text_contents(AtkEditableText* text, const gchar* string) { ask_text(text, string != nullptr ? string : ""); }

std::size_t byte_at(const std::string& text, gint offset) {
    offset = std::clamp(offset, 0, character_count(text));
    // For "Grün", offset 3 gives byte 4, as the ü takes two bytes. The clamp makes negative
    // offsets 0 and large ones the end of the text.
    return static_cast<std::size_t>(g_utf8_offset_to_pointer(text.c_str(), offset) - text.c_str());
}

void insert_text(AtkEditableText* text, const gchar* string, gint length, gint* position) {
    if (string == nullptr || position == nullptr) return;
    std::string t = text_of(text);
    // The length counts bytes, not characters, and a negative one means up to the terminating
    // zero.
    const std::size_t bytes = length < 0 ? std::strlen(string) : static_cast<std::size_t>(length);
    const std::string inserted(string, bytes);
    // A byte length can cut a character in two: "ü" with length 1 is half a character and is
    // refused here, before it can make the node's text invalid UTF-8.
    if (g_utf8_validate(inserted.data(), static_cast<gssize>(inserted.size()), nullptr) == FALSE) return;
    // The position comes in and goes out in characters, while the insertion needs bytes. With
    // "Tee", position 3 and an inserted "ü", the text grows by two bytes but the position moves on
    // to 4.
    const std::size_t at = byte_at(t, *position);
    t.insert(at, inserted);
    *position = std::clamp(*position, 0, character_count(text_of(text))) + character_count(inserted);
    ask_text(text, std::move(t));
}

void delete_text(AtkEditableText* text, gint start, gint end) {
    std::string t = text_of(text);
    if (end < 0) end = character_count(t);
    const std::size_t from = byte_at(t, start);
    const std::size_t to = byte_at(t, end);
    // Covers an empty range, a reversed one and one wholly beyond the text, where both ends clamp
    // to the same byte. Without it the unsigned subtraction below could wrap round and erase far
    // too much.
    if (to <= from) return;
    t.erase(from, to - from);
    ask_text(text, std::move(t));
}

void editable_text_init(gpointer iface, gpointer) {
    auto* i = static_cast<AtkEditableTextIface*>(iface);
    i->set_text_contents = set_text_contents;
    i->insert_text = insert_text;
    i->delete_text = delete_text;
}

// AtkWindow has signals only.
void window_init(gpointer, gpointer) {}

// ---- the types -------------------------------------------------------------------------------

void class_init(gpointer klass, gpointer) {
    // Runs for the base type only. The types from type_with pass no class_init: GObject copies the
    // parent's class structure into theirs, so they inherit these functions.
    auto* c = static_cast<AtkObjectClass*>(klass);
    c->get_name = get_name;
    c->get_description = get_description;
    c->get_parent = get_parent;
    c->get_n_children = get_n_children;
    c->ref_child = ref_child;
    c->get_index_in_parent = get_index_in_parent;
    c->get_role = get_role;
    c->get_layer = get_layer;
    c->ref_state_set = ref_state_set;
}

GType base_type() {
    // A type name can be registered only once per process; the static initialiser makes sure that
    // this happens on the first call and not again.
    static const GType type = [] {
        const GTypeInfo info{
            sizeof(VesperlyAccessibleClass), nullptr, nullptr, class_init, nullptr, nullptr,
            sizeof(VesperlyAccessible),      0,       nullptr, nullptr,
        };
        const GType t = g_type_register_static(ATK_TYPE_OBJECT, "VesperlyAccessible", &info, GTypeFlags(0));
        const GInterfaceInfo component{component_init, nullptr, nullptr};
        g_type_add_interface_static(t, ATK_TYPE_COMPONENT, &component);
        return t;
    }();
    return type;
}

// GObject fixes interfaces per type, not per object, so each combination in use gets a type of its
// own, registered when first needed. Readers then find only the interfaces that the node can
// answer.
GType type_with(unsigned interfaces) {
    // The bit set is itself the index into the table, so kWindow must remain the highest bit; an
    // interface added above it would be masked away below.
    constexpr unsigned kSets = kWindow << 1;
    static std::array<GType, kSets> types{};
    interfaces &= kSets - 1;
    if (interfaces == 0) return base_type();
    // Zero is never a registered type, so it marks the combinations that have not been needed yet.
    if (types[interfaces] != 0) return types[interfaces];
    const GTypeInfo info{
        sizeof(VesperlyAccessibleClass), nullptr, nullptr, nullptr, nullptr, nullptr,
        sizeof(VesperlyAccessible),      0,       nullptr, nullptr,
    };
    const std::string name = "VesperlyAccessible" + std::to_string(interfaces);
    // The number in the name keeps the types apart, and base_type as the parent lets make_defunct
    // and is_ours recognise all of them with one check.
    const GType t = g_type_register_static(base_type(), name.c_str(), &info, GTypeFlags(0));
    struct Offered {
        unsigned bit;
        GType (*type)();
        GInterfaceInitFunc init;
    };
    const std::array<Offered, 5> offered{{
        {kAction, atk_action_get_type, action_init},
        {kValue, atk_value_get_type, value_init},
        {kText, atk_text_get_type, text_init},
        {kEditableText, atk_editable_text_get_type, editable_text_init},
        {kWindow, atk_window_get_type, window_init},
    }};
    for (const Offered& o : offered) {
        if ((interfaces & o.bit) == 0) continue;
        const GInterfaceInfo info_i{o.init, nullptr, nullptr};
        // The interfaces are added here, before type_with returns, so they are in place before the
        // first object of the type is made.
        g_type_add_interface_static(t, o.type(), &info_i);
    }
    types[interfaces] = t;
    return t;
}

}  // namespace

// Judges by what the node carries, not by its role, except for windows. A node marked Editable but
// without text gets neither text interface. An object's type is chosen when it is made, so a node
// whose set changes needs a new object to show it.
unsigned interfaces_of(const Node& node) {
    unsigned set = 0;
    if (node.activatable) set |= kAction;
    if (node.range) set |= kValue;
    if (node.text) set |= kText;
    if (node.text && node.states.has(State::Editable)) set |= kEditableText;
    if (node.role == Role::Frame || node.role == Role::Dialog || node.role == Role::Alert) set |= kWindow;
    return set;
}

AtkRole atk_role(Role role) {
    switch (role) {
        case Role::Application: return ATK_ROLE_APPLICATION;
        case Role::Frame: return ATK_ROLE_FRAME;
        case Role::Panel: return ATK_ROLE_PANEL;
        case Role::Dialog: return ATK_ROLE_DIALOG;
        case Role::Alert: return ATK_ROLE_ALERT;
        case Role::PageTabList: return ATK_ROLE_PAGE_TAB_LIST;
        case Role::PageTab: return ATK_ROLE_PAGE_TAB;
        case Role::PushButton: return ATK_ROLE_PUSH_BUTTON;
        case Role::ToggleButton: return ATK_ROLE_TOGGLE_BUTTON;
        case Role::CheckBox: return ATK_ROLE_CHECK_BOX;
        case Role::Slider: return ATK_ROLE_SLIDER;
        case Role::SpinButton: return ATK_ROLE_SPIN_BUTTON;
        case Role::Entry: return ATK_ROLE_ENTRY;
        case Role::List: return ATK_ROLE_LIST;
        case Role::ListItem: return ATK_ROLE_LIST_ITEM;
        case Role::Link: return ATK_ROLE_LINK;
        case Role::Label: return ATK_ROLE_LABEL;
        case Role::ProgressBar: return ATK_ROLE_PROGRESS_BAR;
        case Role::ScrollPane: return ATK_ROLE_SCROLL_PANE;
    }
    // Reached only by a value outside the cases. As the switch has no default, compilers can warn
    // when a new Role is left out of it.
    return ATK_ROLE_UNKNOWN;
}

AtkObject* make_accessible(Objects& objects, NodeId id, unsigned interfaces) {
    // The new object comes with one reference, which passes to the caller. The Objects given here
    // is kept as a bare pointer, so make_defunct has to be called before it is destroyed.
    auto* object = static_cast<VesperlyAccessible*>(g_object_new(type_with(interfaces), nullptr));
    object->objects = &objects;
    object->id = id;
    return &object->parent;
}

void make_defunct(AtkObject* object) {
    if (object == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(object, base_type())) return;
    // Cleared before the notification: a listener that asks back during the signal already finds a
    // defunct object, and ref_state_set agrees with the state being announced.
    self(object)->objects = nullptr;
    atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
}

// Also true for a defunct object, whose id is kept. The id is written only on success, so on false
// the caller's variable is unchanged.
bool is_ours(AtkObject* object, NodeId* id) {
    if (object == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(object, base_type())) return false;
    if (id != nullptr) *id = self(object)->id;
    return true;
}

}  // namespace a11y::bridge
