#include "shell/sdl_window.h"

#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "shell/display_loss.h"
#include "shell/presenter.h"
#include "shell/shell_scale.h"
#include "shell/window_sight.h"
#include "shell/x11_events.h"
#include "shell/xsettings_watch.h"
#include "ui/kit/style.h"

namespace shell {

namespace {

struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
using WindowHandle = std::unique_ptr<SDL_Window, SdlDeleter>;

// SDL itself, started for video only (its audio is never used).
class SdlSession {
public:
    SdlSession() = default;
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    ~SdlSession() {
        if (started_) SDL_Quit();
    }
    bool start() {
        started_ = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        return started_;
    }

private:
    bool started_ = false;
};

class GlContext {
public:
    explicit GlContext(SDL_Window* window) : context_(SDL_GL_CreateContext(window)) {}
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
    ~GlContext() {
        if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    }
    SDL_GLContext get() const { return context_; }

private:
    SDL_GLContext context_;
};

class ImGuiSession {
public:
    ImGuiSession() { ImGui::CreateContext(); }
    ImGuiSession(const ImGuiSession&) = delete;
    ImGuiSession& operator=(const ImGuiSession&) = delete;
    ~ImGuiSession() { ImGui::DestroyContext(); }
};

class Backends {
public:
    Backends(SDL_Window* window, SDL_GLContext context) {
        sdl_ = ImGui_ImplSDL2_InitForOpenGL(window, context);
        gl_ = sdl_ && ImGui_ImplOpenGL3_Init("#version 130");
    }
    Backends(const Backends&) = delete;
    Backends& operator=(const Backends&) = delete;
    ~Backends() {
        if (gl_) ImGui_ImplOpenGL3_Shutdown();
        if (sdl_) ImGui_ImplSDL2_Shutdown();
    }
    bool ok() const { return sdl_ && gl_; }

private:
    bool sdl_ = false;
    bool gl_ = false;
};

// Sets an environment variable for the life of the object, then puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        setenv(name, value.c_str(), 1);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() {
        if (before_) {
            setenv(name_, before_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> before_;
};

bool has_value(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// Mesa's software renderer (llvmpipe, where there is no GPU) starts a rasterising thread per core
// and wakes every one of them for each frame, however little it draws: on 15 cores a running
// stopwatch woke the program 3 400 times a second at 15 % of a core. On the program's own thread
// the same frames cost a quarter of that with a few dozen wake-ups; a whole window drawn anew takes
// a few milliseconds more, still well within a display period (bench/power_bench.sh, TIMES=1).
// Unless the user chose a number, the renderer draws on the program's thread. Only llvmpipe reads
// the variable, once, when the window's OpenGL is made: it is set for that moment only, so that
// programs started later (a browser for a link) do not inherit it.
std::optional<ScopedVariable> software_renderer_on_one_thread() {
    if (std::getenv("LP_NUM_THREADS") != nullptr) return std::nullopt;
    return std::make_optional<ScopedVariable>("LP_NUM_THREADS", "0");
}

// Only a real display counts: never SDL's offscreen or dummy drivers, whatever the environment
// says. A display server that is not announced is not tried (Wayland's client library would
// complain on standard error).
std::optional<std::string> video_drivers() {
    std::string drivers;
    if (has_value("DISPLAY")) drivers = "x11";
    if (has_value("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty()) return std::nullopt;
    return drivers;
}

// The SDL backend gives ImGui the window's size and the pointer in window coordinates. Where those
// are pixels at a scale other than 1 (X11 on a high-density desktop), ImGui gets them in points and
// draws at the scale instead, as it does where window coordinates are points: every size in the
// layout stays in points.
void to_points(ImGuiIO& io, float scale) {
    // The renderer takes the drawable's size as the product of the two, cut to whole pixels: the
    // factor is raised to the next float where that would lose the last row or column.
    const auto framebuffer_scale = [scale](float pixels, float points) {
        if (points <= 0.0f) return scale;  // minimised
        float factor = pixels / points;
        while (points * factor < pixels) factor = std::nextafter(factor, 2.0f * factor);
        return factor;
    };
    const ImVec2 pixels = io.DisplaySize;  // the backend's factor is 1 where window coordinates are pixels
    io.DisplaySize = ImVec2(pixels.x / scale, pixels.y / scale);
    io.DisplayFramebufferScale =
        ImVec2(framebuffer_scale(pixels.x, io.DisplaySize.x), framebuffer_scale(pixels.y, io.DisplaySize.y));
    if (ImGui::IsMousePosValid(&io.MousePos)) io.MousePos = ImVec2(io.MousePos.x / scale, io.MousePos.y / scale);
}

// Room the window manager's frame takes around a window (its title bar, mostly), in points.
constexpr int kFrameAllowanceWidth = 16;
constexpr int kFrameAllowanceHeight = 48;

// The window's first size and its least size, in pixels.
struct PixelSizes {
    int width, height, min_width, min_height;
};

// The sizes the options ask for at `scale`, within the usable part of the display (without its
// panels, with room for the window's frame): a large scale on a small screen would otherwise open
// the window taller than the screen, its title bar out of reach. A portrait window stays portrait
// (at most as wide as tall) where the screen lets it; the least size is never more than the first.
PixelSizes fitted_sizes(const WindowOptions& options, float scale) {
    PixelSizes s{to_pixels(options.width, scale), to_pixels(options.height, scale), to_pixels(options.min_width, scale),
                 to_pixels(options.min_height, scale)};
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return s;
    const int room_w = std::max(usable.w - to_pixels(kFrameAllowanceWidth, scale), 1);
    const int room_h = std::max(usable.h - to_pixels(kFrameAllowanceHeight, scale), 1);
    const bool portrait = s.width <= s.height;
    s.width = std::min(s.width, room_w);
    s.height = std::min(s.height, room_h);
    if (portrait) s.width = std::min(s.width, s.height);
    s.min_width = std::min(s.min_width, s.width);
    s.min_height = std::min(s.min_height, s.height);
    return s;
}

}  // namespace

// In the order they are made, and undone in reverse.
struct SdlWindow::Parts {
    SdlSession sdl;
    float window_scale = 1.0f;  // window coordinates per point: the desktop's scale on X11
    WindowHandle window;
    std::unique_ptr<X11Events> x11;  // on X11
    std::optional<WindowSight> sight;
    std::optional<XSettingsWatch> xsettings;  // on X11
    std::optional<GlContext> gl;
    int refresh = 60;
    std::optional<ImGuiSession> imgui;
    std::optional<Backends> backends;
    std::optional<Presenter> presenter;
    float drawable_scale = 1.0f;  // a Wayland compositor's scale
    bool font_texture_uploaded = false;

    std::optional<std::string> start_sdl(const WindowOptions& options);
    std::optional<std::string> create_window(const WindowOptions& options);
    std::optional<std::string> create_context();
    std::optional<std::string> start_toolkit();
};

std::optional<std::string> SdlWindow::Parts::start_sdl(const WindowOptions& options) {
    const std::optional<std::string> drivers = video_drivers();
    if (!drivers) return std::string("no display server found (neither X11 nor Wayland)");
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers->c_str(), SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_APP_NAME, options.app_name.c_str());
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The program hears SIGTERM, SIGHUP and SIGINT itself, with or without a window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window is closed without the program quitting: no quit event of SDL's for that.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The X11 window class and the Wayland app id (by which a Wayland desktop finds the window's
    // desktop entry, and so its icon and name): SDL reads them from its environment while its
    // video subsystem starts (otherwise it takes the executable's file name). They are set for that
    // moment only, so programs started later (a browser for a link) do not inherit them.
    const ScopedVariable x11_class("SDL_VIDEO_X11_WMCLASS", options.app_name);
    const ScopedVariable wayland_app_id("SDL_VIDEO_WAYLAND_WMCLASS", options.wayland_app_id);
    // SDL reaches the session bus while its video starts (to keep the screen saver off, for input
    // methods) and waits for its answer: a bus that does not answer is replaced by one that does
    // not exist, which SDL gives up at once and for the rest of the run.
    std::optional<ScopedVariable> no_bus;
    if (options.keep_off_session_bus) no_bus.emplace("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vesperly");
    if (!sdl.start()) return std::string(SDL_GetError());
    return std::nullopt;
}

std::optional<std::string> SdlWindow::Parts::create_window(const WindowOptions& options) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // The sizes are in points. On X11 window coordinates are pixels, and the desktop's scale turns
    // points into them; on Wayland they are points already.
    const char* driver = SDL_GetCurrentVideoDriver();
    window_scale = driver != nullptr && std::string_view(driver) == "x11" ? x11_desktop_scale() : 1.0f;
    const PixelSizes sizes = fitted_sizes(options, window_scale);
    window.reset(SDL_CreateWindow(options.app_name.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  sizes.width, sizes.height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window) return std::string(SDL_GetError());
    SDL_SetWindowMinimumSize(window.get(), sizes.min_width, sizes.min_height);
    x11 = X11Events::of(window.get());
    sight.emplace(window.get(), x11.get());
    if (x11) xsettings.emplace(*x11);
    return std::nullopt;
}

std::optional<std::string> SdlWindow::Parts::create_context() {
    gl.emplace(window.get());
    if (gl->get() == nullptr) return std::string(SDL_GetError());
    SDL_GL_MakeCurrent(window.get(), gl->get());
    // Vertical sync where the driver has it: a drawn frame then waits for the display. Frames are
    // paced by the clock either way, since a frame that is not drawn does not swap.
    SDL_GL_SetSwapInterval(1);
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window.get()), &mode) == 0 && mode.refresh_rate > 0) {
        refresh = mode.refresh_rate;
    }
    return std::nullopt;
}

std::optional<std::string> SdlWindow::Parts::start_toolkit() {
    imgui.emplace();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of the toolkit's is stored
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;  // PointerShapes sets it
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    backends.emplace(window.get(), gl->get());
    if (!backends->ok()) return std::string("the OpenGL renderer could not be started");
    presenter.emplace(window.get());

    int window_w = 0;
    int window_h = 0;
    int drawable_w = 0;
    int drawable_h = 0;
    SDL_GetWindowSize(window.get(), &window_w, &window_h);
    SDL_GL_GetDrawableSize(window.get(), &drawable_w, &drawable_h);
    // A Wayland compositor's scale: the drawable in pixels against the window in points.
    if (window_w > 0 && drawable_w > window_w) {
        drawable_scale = static_cast<float>(drawable_w) / static_cast<float>(window_w);
    }
    return std::nullopt;
}

SdlWindow::Opened SdlWindow::open(const WindowOptions& options) {
    auto parts = std::make_unique<Parts>();
    const std::optional<ScopedVariable> renderer_threads = software_renderer_on_one_thread();
    for (const auto& step : {&Parts::start_sdl, &Parts::create_window}) {
        if (auto failure = (parts.get()->*step)(options)) return {nullptr, std::move(*failure)};
    }
    for (const auto& step : {&Parts::create_context, &Parts::start_toolkit}) {
        if (auto failure = (parts.get()->*step)()) return {nullptr, std::move(*failure)};
    }
    when_the_display_is_lost(nullptr);
    return {std::make_unique<SdlWindow>(std::move(parts)), {}};
}

SdlWindow::SdlWindow(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

SdlWindow::~SdlWindow() = default;

SDL_Window* SdlWindow::sdl() const { return parts_->window.get(); }

float SdlWindow::pixels_per_point() const { return parts_->window_scale * parts_->drawable_scale; }

int SdlWindow::refresh_rate() const { return parts_->refresh; }

bool SdlWindow::closes(const SDL_Event& event) const {
    if (event.type == SDL_QUIT) return true;
    return event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
           event.window.windowID == SDL_GetWindowID(sdl());
}

void SdlWindow::new_frame() {
    ImGuiIO& io = ImGui::GetIO();
    ImGui_ImplOpenGL3_NewFrame();
    if (!parts_->font_texture_uploaded) {
        // The atlas now lives on the GPU: its CPU-side pixels are no longer needed.
        io.Fonts->ClearTexData();
        parts_->font_texture_uploaded = true;
    }
    ImGui_ImplSDL2_NewFrame();
    if (parts_->window_scale != 1.0f) to_points(io, parts_->window_scale);
    ImGui::NewFrame();
}

void SdlWindow::raise() {
    SDL_Window* w = sdl();
    if ((SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(w);
    SDL_ShowWindow(w);
    SDL_RaiseWindow(w);
}

std::string SdlWindow::title() const { return SDL_GetWindowTitle(sdl()); }

SDL_Point SdlWindow::position() const {
    SDL_Point p{0, 0};
    SDL_GetWindowPosition(sdl(), &p.x, &p.y);
    return p;
}

float SdlWindow::window_scale() const { return parts_->window_scale; }

bool SdlWindow::focused() const { return (SDL_GetWindowFlags(sdl()) & SDL_WINDOW_INPUT_FOCUS) != 0; }

bool SdlWindow::hidden() const { return parts_->sight->hidden(); }

bool SdlWindow::compositor_busy() const { return parts_->sight->compositor_busy(); }

bool SdlWindow::is_frame_call(const SDL_Event& event) const { return parts_->sight->is_frame_call(event); }

std::optional<bool> SdlWindow::desktop_animations() const {
    return parts_->xsettings ? parts_->xsettings->animations() : std::nullopt;
}

void SdlWindow::present(ImDrawData& draw, const redraw::Damage& damage) {
    parts_->sight->presenting();
    parts_->presenter->present(draw, damage);
}

void SdlWindow::upload_atlas(ui::kit::Fonts& fonts, ui::kit::AtlasChange change) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    switch (change) {
        case ui::kit::AtlasChange::None: break;
        case ui::kit::AtlasChange::Area: {
            const ui::kit::AtlasArea area = fonts.changed_area(atlas);
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(atlas.TexID)));
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glTexSubImage2D(GL_TEXTURE_2D, 0, area.x, area.y, area.width, area.height, GL_RGBA, GL_UNSIGNED_BYTE,
                            area.pixels);
            break;
        }
        case ui::kit::AtlasChange::Whole:
            ImGui_ImplOpenGL3_DestroyFontsTexture();
            ImGui_ImplOpenGL3_CreateFontsTexture();
            atlas.ClearTexData();
            break;
    }
}

}  // namespace shell
