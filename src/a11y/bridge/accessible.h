#pragma once

#include <atk/atk.h>

#include "a11y/tree.h"

namespace a11y::bridge {

class Objects;

// The interfaces an accessible object offers besides ATK's object and component, as bits: each
// set of them is a GType of its own, so that a reader sees exactly the interfaces a node has.
enum Interface : unsigned {
    kAction = 1u << 0,
    kValue = 1u << 1,
    kText = 1u << 2,
    kEditableText = 1u << 3,
    kWindow = 1u << 4,
};

// The interfaces a node's object offers.
unsigned interfaces_of(const Node& node);
AtkRole atk_role(Role role);

// A new accessible object for the node `id` of `objects` (kApplication for the application),
// answering from them until it is made defunct. The caller owns the reference.
AtkObject* make_accessible(Objects& objects, NodeId id, unsigned interfaces);
// The object no longer stands for anything: it says so to readers that still hold it.
void make_defunct(AtkObject* object);
// Whether an object is one of ours, and which node it stands for.
bool is_ours(AtkObject* object, NodeId* id);

}  // namespace a11y::bridge
