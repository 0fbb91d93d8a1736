#pragma once

#include <memory>
#include <optional>
#include <string>

#include <SDL.h>
#include <imgui.h>

#include "redraw/damage.h"
#include "shell/shell.h"
#include "ui/kit/fonts.h"

namespace shell {

// The native window: SDL for video only, the window on X11 or Wayland at the desktop's scale, its
// OpenGL context with vertical sync where the driver has it, and the GUI toolkit started on both.
// Everything the loop does with the window goes through here.
class SdlWindow {
public:
    struct Opened;
    // Opens the window; the failure's description when none can be made.
    static Opened open(const WindowOptions& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* sdl() const;
    // What fonts are baked at: the pixels one point takes.
    float pixels_per_point() const;
    // The display's refresh rate in frames per second (60 when it does not say).
    int refresh_rate() const;
    // Whether an event ends the program's window (its close, or the session's quit).
    bool closes(const SDL_Event& event) const;

    // Starts the toolkit's frame with the window's size and pointer in points.
    void new_frame();
    // Brings the window to the front with the keyboard's focus (restored if it was minimised).
    void raise();
    // Unmapped, minimised, covered by others, on another workspace: nothing drawn there is seen
    // (WindowSight).
    bool hidden() const;
    // The compositor has not yet taken the last frame shown (Wayland): an animation waits.
    bool compositor_busy() const;
    // The compositor's call for the next frame, which ends a wait of an animation.
    bool is_frame_call(const SDL_Event& event) const;
    // Whether the desktop's animations are on, as its XSETTINGS say (X11); nothing where they
    // say nothing.
    std::optional<bool> desktop_animations() const;
    // The window's title, its content's top-left corner on screen (0, 0 where the window system
    // does not tell, as on Wayland) and whether it has the keyboard's focus: for screen readers.
    std::string title() const;
    SDL_Point position() const;
    bool focused() const;
    // Window (and screen) coordinates per point.
    float window_scale() const;
    // Draws what `damage` covers of the frame's picture and puts it on screen (see Presenter).
    void present(ImDrawData& draw, const redraw::Damage& damage);
    // Uploads the glyphs the fonts added to the atlas, the changed area or the whole texture.
    void upload_atlas(ui::kit::Fonts& fonts, ui::kit::AtlasChange change);

    struct Parts;
    explicit SdlWindow(std::unique_ptr<Parts> parts);

private:
    std::unique_ptr<Parts> parts_;
};

struct SdlWindow::Opened {
    std::unique_ptr<SdlWindow> window;
    std::string failure;
};

}  // namespace shell
