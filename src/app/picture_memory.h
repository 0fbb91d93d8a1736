#pragma once

#include <vector>

#include <imgui.h>

namespace app {

// The picture last put on screen, remembered as the draw data that made it: every vertex, index,
// texture and clip rectangle, the display size and the framebuffer scale. Two frames with equal
// draw data put equal pixels on screen (as long as no texture changed its contents in between,
// which the shell tracks itself), so the later one need not be drawn.
class PictureMemory {
public:
    // True when `draw` makes another picture than the one remembered, which `draw` then replaces.
    // The first frame after construction or forget() is always another picture.
    bool replace(const ImDrawData& draw);
    // The screen no longer shows the remembered picture (the window was hidden, or it was never
    // drawn): the next frame counts as another picture whatever it holds.
    void forget() { known_ = false; }

private:
    std::vector<unsigned char> last_;
    std::vector<unsigned char> next_;
    bool known_ = false;
};

}  // namespace app
