/*
 * Swaps narrowed command buffers into a frame's draw lists for the lifetime of one object and
 * swaps the originals back at its end. The constructor runs narrow on each list, which intersects
 * a command's scissor box with each rectangle and trims its index range; vertices and indices stay
 * untouched. The scratch holds the original commands meanwhile, so it must outlive the object and
 * serve no second one at the same time.
 */
#include "redraw/draw_within.h"

#include <algorithm>

namespace redraw {

DrawWithin::DrawWithin(ImDrawData& draw, std::span<const PixelRect> rects, Scratch& scratch)
    : draw_(draw), rects_(rects), scratch_(scratch), lists_(draw.CmdLists), count_(draw.CmdListsCount) {
    const Framebuffer fb = Framebuffer::of(draw);
    const auto count = static_cast<std::size_t>(std::max(count_, 0));
    if (scratch_.commands.size() < count) scratch_.commands.resize(count);
    scratch_.lists.clear();
    for (std::size_t n = 0; n < count; ++n) {
        ImDrawList& list = *lists_[n];
        ImVector<ImDrawCmd>& pieces = scratch_.commands[n];
        narrow(list, fb, pieces);
        // The list draws its pieces from now on; its own commands wait in the scratch.
        list.CmdBuffer.swap(pieces);
        if (!list.CmdBuffer.empty()) scratch_.lists.push_back(&list);
    }
    // The pointer is taken only after the last push_back, which could have moved the vector's
    // storage.
    draw_.CmdLists = scratch_.lists.data();
    draw_.CmdListsCount = static_cast<int>(scratch_.lists.size());
}

DrawWithin::~DrawWithin() {
    draw_.CmdLists = lists_;
    draw_.CmdListsCount = count_;
    // Runs over the saved lists, so those left out of the narrowed data get their commands back
    // too. The swap leaves the pieces' memory in the scratch for the next frame.
    for (int n = 0; n < count_; ++n) lists_[n]->CmdBuffer.swap(scratch_.commands[static_cast<std::size_t>(n)]);
}

void DrawWithin::narrow(const ImDrawList& list, const Framebuffer& fb, ImVector<ImDrawCmd>& pieces) {
    pieces.resize(0);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback != nullptr) {
            pieces.push_back(cmd);
            continue;
        }
        const PixelRect scissor = scissor_box(cmd.ClipRect, fb);
        if (scissor.empty()) continue;
        // The pixels each triangle may touch, worked out once the command reaches a rectangle.
        std::vector<PixelRect>& triangles = scratch_.triangles;
        triangles.clear();
        for (const PixelRect& rect : rects_) {
            const PixelRect within = intersection(scissor, rect);
            if (within.empty()) continue;
            if (triangles.empty()) {
                const unsigned end = std::min<unsigned>(cmd.IdxOffset + cmd.ElemCount,
                                                        static_cast<unsigned>(list.IdxBuffer.Size));
                for (unsigned i = cmd.IdxOffset; i + 3 <= end; i += 3) {
                    const auto at = [&](unsigned k) -> const ImVec2& {
                        return list.VtxBuffer[static_cast<int>(cmd.VtxOffset + list.IdxBuffer[static_cast<int>(k)])].pos;
                    };
                    triangles.push_back(triangle_box(at(i), at(i + 1), at(i + 2), fb));
                }
            }
            // first starts past the end, so it still equals the size when no triangle reaches the
            // rectangle.
            std::size_t first = triangles.size();
            std::size_t last = 0;
            for (std::size_t t = 0; t < triangles.size(); ++t) {
                if (intersection(triangles[t], within).empty()) continue;
                first = std::min(first, t);
                last = t;
            }
            if (first == triangles.size()) continue;
            ImDrawCmd piece = cmd;
            piece.ClipRect = clip_for_box(within, fb);
            // One contiguous run keeps the drawing order; triangles inside it that miss the
            // rectangle are cut by the clip. With IdxOffset 30, first 2 and last 4, the piece
            // starts at index 36 and has 9 indices.
            piece.IdxOffset = cmd.IdxOffset + 3 * static_cast<unsigned>(first);
            piece.ElemCount = 3 * static_cast<unsigned>(last - first + 1);
            pieces.push_back(piece);
        }
    }
}

}  // namespace redraw
