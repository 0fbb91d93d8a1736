#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace lists {

// An item deleted from a list, kept for a while so that it can come back as it was.
template <typename Item>
struct Deleted {
    Item item;
    std::size_t position = 0;  // where it stood in its list
    double until = 0.0;        // input time at which it can no longer come back
};

// How long a deleted timer or alarm can be brought back.
inline constexpr double kUndoSecs = 6.0;
// While the bar is in use (the pointer on it, its button pressed or focused) its time does not
// run out: it goes this long after the last frame it was in use.
inline constexpr double kUndoInUseSecs = 1.5;

// Takes the item at `position` out of the list, for undo_delete until kUndoSecs after `now`.
template <typename Item>
Deleted<Item> delete_at(std::vector<Item>& list, std::size_t position, double now) {
    Deleted<Item> deleted{std::move(list[position]), position, now + kUndoSecs};
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
    return deleted;
}

// The bar of a deleted item was in use at `now`: it stays at least kUndoInUseSecs more. A press
// on Undo whose release comes after the bar's six seconds still brings the item back.
template <typename Item>
void keep_while_in_use(Deleted<Item>& deleted, double now) {
    deleted.until = std::max(deleted.until, now + kUndoInUseSecs);
}

// Puts a deleted item back where it stood (at the end, when the list has grown shorter since),
// with everything it held: its id, its state.
template <typename Item>
void undo_delete(std::vector<Item>& list, const Deleted<Item>& deleted) {
    const std::size_t at = std::min(deleted.position, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), deleted.item);
}

}  // namespace lists
