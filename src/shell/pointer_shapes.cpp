/*
 * Makes a system cursor for nine toolkit shapes up front and keeps them in a table indexed by the
 * shape's number, so that a change of shape only looks one up.
 */
#include "shell/pointer_shapes.h"

#include <cstddef>
#include <utility>

namespace shell {

PointerShapes::PointerShapes() {
    const std::array<std::pair<ImGuiMouseCursor, SDL_SystemCursor>, 9> shapes{{
        {ImGuiMouseCursor_Arrow, SDL_SYSTEM_CURSOR_ARROW},
        {ImGuiMouseCursor_TextInput, SDL_SYSTEM_CURSOR_IBEAM},
        {ImGuiMouseCursor_ResizeAll, SDL_SYSTEM_CURSOR_SIZEALL},
        {ImGuiMouseCursor_ResizeNS, SDL_SYSTEM_CURSOR_SIZENS},
        {ImGuiMouseCursor_ResizeEW, SDL_SYSTEM_CURSOR_SIZEWE},
        {ImGuiMouseCursor_ResizeNESW, SDL_SYSTEM_CURSOR_SIZENESW},
        {ImGuiMouseCursor_ResizeNWSE, SDL_SYSTEM_CURSOR_SIZENWSE},
        {ImGuiMouseCursor_Hand, SDL_SYSTEM_CURSOR_HAND},
        {ImGuiMouseCursor_NotAllowed, SDL_SYSTEM_CURSOR_NO},
    }};
    // A cursor SDL could not make leaves its slot null, which the destructor skips and show()
    // covers with the arrow.
    for (const auto& [shape, system] : shapes) cursors_[static_cast<std::size_t>(shape)] = SDL_CreateSystemCursor(system);
}

PointerShapes::~PointerShapes() {
    for (SDL_Cursor* cursor : cursors_) {
        if (cursor != nullptr) SDL_FreeCursor(cursor);
    }
}

void PointerShapes::show(ImGuiMouseCursor wanted) {
    if (wanted == shown_) return;
    shown_ = wanted;
    // ImGuiMouseCursor_None is -1 and lands here: the pointer is hidden until a call with a shape
    // in range enables it again.
    if (wanted < 0 || wanted >= ImGuiMouseCursor_COUNT) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_Cursor* cursor = cursors_[static_cast<std::size_t>(wanted)];
    SDL_SetCursor(cursor != nullptr ? cursor : cursors_[ImGuiMouseCursor_Arrow]);
    SDL_ShowCursor(SDL_ENABLE);
}

}  // namespace shell
