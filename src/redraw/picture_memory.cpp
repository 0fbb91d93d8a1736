/*
 * Finds what changed between two frames by keeping a copy of the previous frame's draw data and
 * comparing the new one with it. replace copies the frame into next_, compares it list by list
 * with last_, then swaps the two, so that the new frame is the reference next time and the old
 * buffers are reused. compare breaks a list into items, a triangle or a callback each, skips the
 * equal ones at both ends and adds the pixels of the rest to the damage.
 */
#include "redraw/picture_memory.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace redraw {

namespace {

// Vertices are compared as raw bytes: they must have no padding between members.
static_assert(sizeof(ImDrawVert) == sizeof(ImVec2) * 2 + sizeof(ImU32));

bool same(const ImVec2& a, const ImVec2& b) { return a.x == b.x && a.y == b.y; }
bool same(const ImVec4& a, const ImVec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

template <class T>
bool same_bytes(const std::vector<T>& a, const std::vector<T>& b) {
    // memcmp must not be given the null data of an empty vector, hence the test for empty.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

template <class T>
void assign(std::vector<T>& into, const ImVector<T>& from) {
    into.assign(from.Data, from.Data + from.Size);
}

}  // namespace

Damage PictureMemory::replace(const ImDrawData& draw) {
    copy(draw, next_);
    Damage damage;
    // With another origin, size, scale or number of lists, the two frames no longer pair up, so
    // nothing is compared. The first frame has no predecessor and goes the same way.
    if (!known_ || !same(next_.origin, last_.origin) || !same(next_.size, last_.size) ||
        !same(next_.scale, last_.scale) || next_.count != last_.count) {
        damage = Damage::everything();
    } else {
        const Framebuffer fb = Framebuffer::of(draw);
        for (std::size_t n = 0; n < next_.count && !damage.whole(); ++n) compare(last_.lists[n], next_.lists[n], fb, damage);
    }
    std::swap(last_, next_);
    known_ = true;
    return damage;
}

void PictureMemory::copy(const ImDrawData& draw, Picture& into) {
    into.origin = draw.DisplayPos;
    into.size = draw.DisplaySize;
    into.scale = draw.FramebufferScale;
    into.count = static_cast<std::size_t>(std::max(draw.CmdListsCount, 0));
    // The vector only grows, so entries past count may still hold an older frame; loops must stop
    // at count.
    if (into.lists.size() < into.count) into.lists.resize(into.count);
    for (std::size_t n = 0; n < into.count; ++n) {
        const ImDrawList& from = *draw.CmdLists[n];
        List& list = into.lists[n];
        list.commands.clear();
        for (const ImDrawCmd& cmd : from.CmdBuffer) {
            list.commands.push_back(Command{cmd.ClipRect, cmd.TextureId, cmd.VtxOffset, cmd.IdxOffset, cmd.ElemCount,
                                            cmd.UserCallback, cmd.UserCallbackData});
        }
        assign(list.vertices, from.VtxBuffer);
        assign(list.indices, from.IdxBuffer);
    }
}

void PictureMemory::list_items(const List& list, std::vector<Item>& items) {
    items.clear();
    for (std::uint32_t c = 0; c < list.commands.size(); ++c) {
        const Command& cmd = list.commands[c];
        if (cmd.callback != nullptr) {
            items.push_back({c, 0});
            continue;
        }
        // Indices past the end of the buffer would be a broken list: they are left out.
        const std::size_t end = std::min<std::size_t>(cmd.idx_offset + cmd.elem_count, list.indices.size());
        // An item keeps the position of its first index in the index buffer. One or two indices
        // left over at the end make no item, so reading three from that position stays within the
        // buffer.
        for (std::size_t i = cmd.idx_offset; i + 3 <= end; i += 3) items.push_back({c, static_cast<std::uint32_t>(i)});
    }
}

void PictureMemory::compare(const List& before, const List& after, const Framebuffer& fb, Damage& damage) {
    const auto command_equal = [](const Command& a, const Command& b) {
        return same(a.clip, b.clip) && a.texture == b.texture && a.vtx_offset == b.vtx_offset &&
               a.idx_offset == b.idx_offset && a.elem_count == b.elem_count && a.callback == b.callback &&
               a.callback_data == b.callback_data;
    };
    // Identical buffers and commands end the work before any items are built.
    if (same_bytes(before.vertices, after.vertices) && same_bytes(before.indices, after.indices) &&
        std::equal(before.commands.begin(), before.commands.end(), after.commands.begin(), after.commands.end(),
                   command_equal)) {
        return;
    }
    list_items(before, items_before_);
    list_items(after, items_after_);

    // A vertex of a triangle item; null where the list is broken.
    const auto vertex = [](const List& list, const Item& item, int corner) -> const ImDrawVert* {
        const std::size_t v = list.commands[item.command].vtx_offset + list.indices[item.first + corner];
        return v < list.vertices.size() ? &list.vertices[v] : nullptr;
    };
    const auto items_equal = [&](const Item& a, const Item& b) {
        const Command& ca = before.commands[a.command];
        const Command& cb = after.commands[b.command];
        if (ca.callback != nullptr || cb.callback != nullptr) {
            return ca.callback == cb.callback && ca.callback_data == cb.callback_data;
        }
        // Offsets and index values are not compared: a triangle whose vertices merely moved within
        // the buffer is still equal, so an insertion early in the list does not make everything
        // after it differ.
        if (!same(ca.clip, cb.clip) || ca.texture != cb.texture) return false;
        for (int corner = 0; corner < 3; ++corner) {
            const ImDrawVert* va = vertex(before, a, corner);
            const ImDrawVert* vb = vertex(after, b, corner);
            if (va == nullptr || vb == nullptr || std::memcmp(va, vb, sizeof(ImDrawVert)) != 0) return false;
        }
        return true;
    };
    const std::size_t n_before = items_before_.size();
    const std::size_t n_after = items_after_.size();
    std::size_t head = 0;
    while (head < n_before && head < n_after && items_equal(items_before_[head], items_after_[head])) ++head;
    std::size_t tail = 0;
    // Keeping head + tail below both counts stops an item from being matched from both ends. Going
    // from A B to A X B gives head 1 and tail 1: no old item remains, and X is the one new item.
    while (head + tail < n_before && head + tail < n_after &&
           items_equal(items_before_[n_before - 1 - tail], items_after_[n_after - 1 - tail])) {
        ++tail;
    }

    // The pixels each changed item of one side may touch; false for a callback or a broken list,
    // which damage everything.
    const auto changed = [&](const List& list, const std::vector<Item>& items, std::size_t end) {
        for (std::size_t k = head; k < end; ++k) {
            const Item& item = items[k];
            const Command& cmd = list.commands[item.command];
            if (cmd.callback != nullptr) return false;
            const ImDrawVert* a = vertex(list, item, 0);
            const ImDrawVert* b = vertex(list, item, 1);
            const ImDrawVert* c = vertex(list, item, 2);
            if (a == nullptr || b == nullptr || c == nullptr) return false;
            // Clipping to the scissor box keeps the hidden part of a triangle out of the damage;
            // add ignores an empty result.
            damage.add(intersection(triangle_box(a->pos, b->pos, c->pos, fb), scissor_box(cmd.clip, fb)));
        }
        return true;
    };
    // Old items count as well as new ones, since the place a shape has left must be drawn again
    // too. A false may leave the damage half filled, so it is replaced as a whole.
    if (!changed(before, items_before_, n_before - tail) || !changed(after, items_after_, n_after - tail)) {
        damage = Damage::everything();
    }
}

}  // namespace redraw
