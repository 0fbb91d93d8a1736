#pragma once

#include <functional>

#include <SDL.h>
#include <imgui.h>

#include "redraw/damage.h"
#include "redraw/draw_within.h"

namespace shell {

// Puts frames on the window, redrawing only their damaged rectangles where the window's OpenGL
// context lets the rest of the picture on screen stay:
// - where the back buffer tells its age (GLX_EXT_buffer_age, EGL_EXT_buffer_age), the damage of
//   the frames it missed is redrawn with the frame's own, and the buffers are swapped;
// - where the back buffer's rectangles can be copied to the screen (GLX_MESA_copy_sub_buffer,
//   which Mesa's software renderer offers), only the damaged rectangles are drawn and copied;
// - otherwise every frame is drawn whole and swapped (Mesa's software renderer over EGL, on
//   Wayland: a picture kept in a framebuffer of its own, drawn in part and copied whole to the
//   back buffer, saved about a tenth there, the copy costing much of what the drawing saved).
// Made with the window's context current, and lives no longer than that context; its first frame
// is drawn whole, whatever the damage says (a window made anew shows nothing yet).
class Presenter {
public:
    explicit Presenter(SDL_Window* window);
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Draws what `damage` covers of the frame (everything, for the first frame) and shows it.
    void present(ImDrawData& draw, const redraw::Damage& damage);

private:
    enum class Way { Whole, BufferAge, CopyRects };

    // Where the window's context is GLX's (X11) or EGL's (Wayland), what its buffers offer.
    void use_glx();
    void use_egl();
    // What the back buffer must have drawn so that, once shown, the whole window shows the frame.
    redraw::Damage redraw_for(const redraw::Damage& damage);
    void draw(ImDrawData& draw, const redraw::Damage& redraw, const redraw::Framebuffer& fb);
    void show(const redraw::Damage& redraw, const redraw::Framebuffer& fb);

    SDL_Window* window_;
    Way way_ = Way::Whole;
    bool shown_any_ = false;
    std::function<int()> buffer_age_;                                  // BufferAge
    std::function<void(const redraw::PixelRect&, int height)> copy_to_screen_;  // CopyRects
    redraw::ShownDamage shown_;                                                 // BufferAge
    redraw::DrawWithin::Scratch scratch_;
};

}  // namespace shell
