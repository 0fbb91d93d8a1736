/*
 * Chooses once, from the context current at construction, how frames reach the window, then takes
 * each frame through the same steps. The damage is widened to what the back buffer lacks, that
 * area is cleared and drawn, and the result is swapped or copied to the screen. The functions
 * stored for the chosen way hold the display and drawable of that time, so they are good only for
 * that context's window.
 */
#include "shell/presenter.h"

#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>

#include <string_view>

#include "ui/kit/style.h"

// Last: they bring X11's macros.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glx.h>
#include <GL/glxext.h>

namespace shell {

namespace {

// Compares whole words of the space-separated list, as a plain substring search would also find a
// name that merely begins a longer one. At the last word `end` is npos, and substr(0, npos) takes
// all that remains.
bool has_extension(const char* list, std::string_view name) {
    if (list == nullptr) return false;
    for (std::string_view rest(list); !rest.empty();) {
        const std::size_t end = rest.find(' ');
        if (rest.substr(0, end) == name) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

// A rectangle of rows from the top, as OpenGL takes it: its corner from the bottom row.
struct GlBox {
    int x, y, width, height;
};
// OpenGL counts rows from the bottom, so the lower edge y1 gives the corner: in a height of 600,
// rows 10 to 30 become y = 570, height 20.
GlBox gl_box(const redraw::PixelRect& r, int height) { return {r.x0, height - r.y1, r.x1 - r.x0, r.y1 - r.y0}; }

}  // namespace

Presenter::Presenter(SDL_Window* window) : window_(window) {
    if (glXGetCurrentContext() != nullptr) {
        use_glx();
    } else if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        use_egl();
    }
}

void Presenter::use_glx() {
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    // glXGetProcAddressARB can return an address for a function the driver does not support, so
    // the extension list is asked as well as the pointer.
    const auto copy = reinterpret_cast<PFNGLXCOPYSUBBUFFERMESAPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
    if (has_extension(extensions, "GLX_EXT_buffer_age")) {
        way_ = Way::BufferAge;
        buffer_age_ = [display, drawable] {
            unsigned age = 0;
            glXQueryDrawable(display, drawable, GLX_BACK_BUFFER_AGE_EXT, &age);
            return static_cast<int>(age);
        };
    } else if (has_extension(extensions, "GLX_MESA_copy_sub_buffer") && copy != nullptr) {
        way_ = Way::CopyRects;
        copy_to_screen_ = [display, drawable, copy](const redraw::PixelRect& r, int height) {
            const GlBox box = gl_box(r, height);
            copy(display, drawable, box.x, box.y, box.width, box.height);
        };
    }
}

void Presenter::use_egl() {
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (!has_extension(eglQueryString(display, EGL_EXTENSIONS), "EGL_EXT_buffer_age")) return;
    way_ = Way::BufferAge;
    buffer_age_ = [display, surface] {
        EGLint age = 0;
        // A failed query reports age 0, which the extension uses for a buffer whose contents are
        // undefined.
        if (eglQuerySurface(display, surface, EGL_BUFFER_AGE_EXT, &age) != EGL_TRUE) return 0;
        return static_cast<int>(age);
    };
}

void Presenter::present(ImDrawData& draw_data, const redraw::Damage& damage) {
    const redraw::Framebuffer fb = redraw::Framebuffer::of(draw_data);
    // Returns before shown_any_ is set, so the first frame with a real size is still drawn whole.
    if (fb.width <= 0 || fb.height <= 0) return;
    const redraw::Damage redraw = redraw_for(shown_any_ ? damage : redraw::Damage::everything());
    draw(draw_data, redraw, fb);
    show(redraw, fb);
    shown_any_ = true;
}

redraw::Damage Presenter::redraw_for(const redraw::Damage& damage) {
    switch (way_) {
        case Way::Whole: return redraw::Damage::everything();
        case Way::CopyRects: return damage;
        case Way::BufferAge: break;
    }
    return shown_.redraw(damage, buffer_age_());
}

void Presenter::draw(ImDrawData& draw_data, const redraw::Damage& redraw, const redraw::Framebuffer& fb) {
    glViewport(0, 0, fb.width, fb.height);
    const ImVec4 backdrop = ImGui::ColorConvertU32ToFloat4(ui::kit::rgb(ui::kit::kBackdrop));
    glClearColor(backdrop.x, backdrop.y, backdrop.z, backdrop.w);
    if (redraw.whole()) {
        // glClear obeys the scissor, and a rectangle left from an earlier frame would confine the
        // clear.
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(&draw_data);
        return;
    }
    // With the scissor on, each clear stays inside its rectangle and the rest of the buffer keeps
    // its picture.
    glEnable(GL_SCISSOR_TEST);
    for (const redraw::PixelRect& r : redraw.rects()) {
        const GlBox box = gl_box(r, fb.height);
        glScissor(box.x, box.y, box.width, box.height);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Named so that it lives until the draw data has been rendered; a temporary would be gone
    // before the next statement.
    const redraw::DrawWithin within(draw_data, redraw.rects(), scratch_);
    ImGui_ImplOpenGL3_RenderDrawData(&draw_data);
}

void Presenter::show(const redraw::Damage& redraw, const redraw::Framebuffer& fb) {
    // Only the rectangles just drawn are read from the back buffer, so what it holds elsewhere
    // does not matter. A frame drawn whole is swapped instead.
    if (way_ == Way::CopyRects && !redraw.whole()) {
        for (const redraw::PixelRect& r : redraw.rects()) copy_to_screen_(r, fb.height);
        return;
    }
    SDL_GL_SwapWindow(window_);
}

}  // namespace shell
