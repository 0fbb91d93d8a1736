#pragma once

#include <array>

#include <SDL.h>
#include <imgui.h>

namespace shell {

// The pointer's shape as the toolkit asks for it. The toolkit's own backend sets the shape in
// every frame, and each time that is a request to the display server; here it is set only when it
// changes.
class PointerShapes {
public:
    PointerShapes();
    PointerShapes(const PointerShapes&) = delete;
    PointerShapes& operator=(const PointerShapes&) = delete;
    ~PointerShapes();

    void show(ImGuiMouseCursor wanted);

private:
    std::array<SDL_Cursor*, ImGuiMouseCursor_COUNT> cursors_{};
    ImGuiMouseCursor shown_ = ImGuiMouseCursor_COUNT + 1;  // nothing set yet
};

}  // namespace shell
