/*
 * Tells whether a frame's ImGui draw data differs from the remembered one, by flattening it to
 * bytes and comparing buffers. replace() fills next_ from scratch, compares it with last_ and
 * swaps the two on a difference, so last_ holds the remembered picture and next_ is scratch space.
 * known_ says whether last_ counts at all.
 */
#include "app/picture_memory.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace app {

namespace {

// Vertices and indices are compared as raw bytes: they must have no padding between members.
static_assert(sizeof(ImDrawVert) == sizeof(ImVec2) * 2 + sizeof(ImU32));

template <class T>
void append(std::vector<unsigned char>& out, const T* values, std::size_t count) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* bytes = reinterpret_cast<const unsigned char*>(values);
    out.insert(out.end(), bytes, bytes + count * sizeof(T));
}

template <class T>
void append(std::vector<unsigned char>& out, const T& value) {
    append(out, &value, 1);
}

}  // namespace

bool PictureMemory::replace(const ImDrawData& draw) {
    next_.clear();
    append(next_, draw.DisplayPos);
    append(next_, draw.DisplaySize);
    append(next_, draw.FramebufferScale);
    append(next_, draw.CmdListsCount);
    for (int n = 0; n < draw.CmdListsCount; ++n) {
        const ImDrawList& list = *draw.CmdLists[n];
        // The three sizes go in ahead of the contents, so bytes of different lists or buffers
        // cannot line up as equal when their boundaries differ.
        append(next_, list.CmdBuffer.Size);
        append(next_, list.VtxBuffer.Size);
        append(next_, list.IdxBuffer.Size);
        // Member by member: a command has padding whose bytes mean nothing.
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            append(next_, cmd.ClipRect);
            // Pointers are recorded by value; what they point to is not compared.
            append(next_, reinterpret_cast<std::uintptr_t>(cmd.TextureId));
            append(next_, cmd.VtxOffset);
            append(next_, cmd.IdxOffset);
            append(next_, cmd.ElemCount);
            append(next_, reinterpret_cast<std::uintptr_t>(cmd.UserCallback));
            append(next_, reinterpret_cast<std::uintptr_t>(cmd.UserCallbackData));
        }
        append(next_, list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size));
        append(next_, list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size));
    }
    // On a match last_ stays as it is and the next call clears next_. After forget() even equal
    // bytes count as a new picture.
    if (known_ && next_ == last_) return false;
    std::swap(last_, next_);
    known_ = true;
    return true;
}

}  // namespace app
