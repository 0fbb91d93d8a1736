#pragma once

#include <deque>
#include <span>
#include <vector>

#include <imgui.h>

#include "redraw/damage.h"

namespace redraw {

// Narrows a frame's draw data to a few rectangles that do not overlap, for as long as it lives:
// each draw command becomes one piece per rectangle it reaches, clipped to that rectangle and
// holding only the run of its triangles that reach it; lists with nothing left are left out.
// Drawn by the toolkit's OpenGL renderer, the narrowed data changes the pixels of the rectangles
// and no others, to what drawing the whole data makes them (once the rectangles are cleared as
// the whole frame is). Callbacks stay, in their places.
class DrawWithin {
public:
    // Memory kept from frame to frame.
    struct Scratch {
        // A deque: growing it leaves the lists it holds where they are (a vector would copy
        // them, and ImVector's copy hands memcpy the null data of an empty one).
        std::deque<ImVector<ImDrawCmd>> commands;
        std::vector<ImDrawList*> lists;
        std::vector<PixelRect> triangles;
    };

    DrawWithin(ImDrawData& draw, std::span<const PixelRect> rects, Scratch& scratch);
    // Gives the draw data its own commands and lists back.
    ~DrawWithin();
    DrawWithin(const DrawWithin&) = delete;
    DrawWithin& operator=(const DrawWithin&) = delete;

private:
    // The pieces of one list's commands, in order.
    void narrow(const ImDrawList& list, const Framebuffer& fb, ImVector<ImDrawCmd>& pieces);

    ImDrawData& draw_;
    std::span<const PixelRect> rects_;
    Scratch& scratch_;
    ImDrawList** lists_;
    int count_;
};

}  // namespace redraw
