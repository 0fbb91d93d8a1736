#pragma once

#include <cstdint>
#include <vector>

#include <imgui.h>

#include "redraw/damage.h"

namespace redraw {

// The picture last put on screen, remembered as the draw data that made it: every vertex, index,
// texture, clip rectangle and callback, the display size and the framebuffer scale. Two frames
// with equal draw data put equal pixels on screen (as long as no texture changed its contents in
// between, which the shell tracks itself), so the later one need not be drawn; where they differ,
// only the pixels of the triangles that differ can change.
//
// Each draw list of the new frame is compared with the one at its place in the last: the
// triangles (and callbacks) both lists begin with and those both end with are the same, and the
// ones between, on either side, are what changed. A changed triangle damages the pixels it may
// touch within its clip rectangle; a changed callback (which may change how everything after it
// is drawn), another number of lists, display size, position or scale damage everything.
class PictureMemory {
public:
    // What of the remembered picture `draw` changes; `draw` then is the picture remembered.
    // The first frame after construction or forget() changes everything.
    Damage replace(const ImDrawData& draw);
    // The screen no longer shows the remembered picture (the window was hidden, or it was never
    // drawn): the next frame changes everything whatever it holds.
    void forget() { known_ = false; }

private:
    struct Command {
        ImVec4 clip;
        ImTextureID texture = nullptr;
        unsigned vtx_offset = 0;
        unsigned idx_offset = 0;
        unsigned elem_count = 0;
        ImDrawCallback callback = nullptr;
        void* callback_data = nullptr;
    };
    struct List {
        std::vector<Command> commands;
        std::vector<ImDrawVert> vertices;
        std::vector<ImDrawIdx> indices;
    };
    struct Picture {
        ImVec2 origin{0.0f, 0.0f};
        ImVec2 size{0.0f, 0.0f};
        ImVec2 scale{0.0f, 0.0f};
        std::vector<List> lists;  // only the first `count` are in use; the rest keep their memory
        std::size_t count = 0;
    };
    // A triangle or callback of a list: its command, and for a triangle its first index.
    struct Item {
        std::uint32_t command;
        std::uint32_t first;
    };

    void copy(const ImDrawData& draw, Picture& into);
    // Adds what changed between the same list of the last and the next picture.
    void compare(const List& before, const List& after, const Framebuffer& fb, Damage& damage);
    static void list_items(const List& list, std::vector<Item>& items);

    Picture last_;
    Picture next_;
    std::vector<Item> items_before_;
    std::vector<Item> items_after_;
    bool known_ = false;
};

}  // namespace redraw
