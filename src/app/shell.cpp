#include "app/shell.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

#include "app/frame.h"
#include "app/notifier.h"
#include "app/picture_memory.h"
#include "app/platform.h"
#include "app/shell_scale.h"
#include "ui/kit/typing.h"
#include "ui/kit/ui.h"

namespace app {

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

// Seconds since boot, the time asleep included: clocks keep counting across a suspend.
double boot_seconds() {
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The real window's side of the frame cycle.
class SdlPlatform final : public Platform {
public:
    explicit SdlPlatform(SDL_Window* window) : window_(window), start_(boot_seconds()) {}
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;
    ~SdlPlatform() override {
        if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    }

    void begin_frame() {
        now_ = std::max(boot_seconds() - start_, now_);
        if (now_ - last_zone_check_ >= 1.0) {
            // The C library reads the zone once; look again (a cheap check of the zone file) so
            // that a change of the system's time zone shows within a second.
            tzset();
            last_zone_check_ = now_;
        }
        wall_ = clocks::local_wall_time(static_cast<std::int64_t>(std::time(nullptr)));
        notifier_.pump();
        repaint_ = false;
    }
    bool repaint_requested() const { return repaint_; }

    double input_time() const override { return now_; }
    clocks::WallTime wall_time() const override { return wall_; }
    void request_repaint() override { repaint_ = true; }
    void open_url(const std::string& address) override { SDL_OpenURL(address.c_str()); }
    void request_attention() override {
        if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) == 0) SDL_FlashWindow(window_, SDL_FLASH_UNTIL_FOCUSED);
    }
    void notify(const std::string& summary, const std::string& body) override { notifier_.notify(summary, body); }
    std::span<const KeyPress> key_presses() const override { return keys_; }
    // Shortcut keys: those pressed before a frame are its key presses.
    void add_key(const KeyPress& press) { keys_.push_back(press); }
    void forget_keys() { keys_.clear(); }
    ImTextureID create_texture(std::span<const std::uint8_t> rgba, int width, int height) override {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        textures_.push_back(texture);
        return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture));
    }
    ImDrawCallback opaque_drawing() const override {
        return [](const ImDrawList*, const ImDrawCmd*) { glDisable(GL_BLEND); };
    }

private:
    SDL_Window* window_;
    double start_;
    double now_ = 0.0;
    double last_zone_check_ = -10.0;
    clocks::WallTime wall_;
    Notifier notifier_;
    bool repaint_ = true;
    std::vector<GLuint> textures_;
    std::vector<KeyPress> keys_;
};

// The pointer's shape as the toolkit asks for it. The toolkit's own backend sets the shape in
// every frame, and each time that is a request to the display server; here it is set only when it
// changes.
class PointerShapes {
public:
    PointerShapes() {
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
        for (const auto& [shape, system] : shapes) cursors_[static_cast<std::size_t>(shape)] = SDL_CreateSystemCursor(system);
    }
    PointerShapes(const PointerShapes&) = delete;
    PointerShapes& operator=(const PointerShapes&) = delete;
    ~PointerShapes() {
        for (SDL_Cursor* cursor : cursors_) {
            if (cursor != nullptr) SDL_FreeCursor(cursor);
        }
    }

    void show(ImGuiMouseCursor wanted) {
        if (wanted == shown_) return;
        shown_ = wanted;
        if (wanted < 0 || wanted >= ImGuiMouseCursor_COUNT) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_Cursor* cursor = cursors_[static_cast<std::size_t>(wanted)];
        SDL_SetCursor(cursor != nullptr ? cursor : cursors_[ImGuiMouseCursor_Arrow]);
        SDL_ShowCursor(SDL_ENABLE);
    }

private:
    std::array<SDL_Cursor*, ImGuiMouseCursor_COUNT> cursors_{};
    ImGuiMouseCursor shown_ = ImGuiMouseCursor_COUNT + 1;  // nothing set yet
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

bool closes_window(const SDL_Event& event, SDL_Window* window) {
    if (event.type == SDL_QUIT) return true;
    return event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
           event.window.windowID == SDL_GetWindowID(window);
}

// Input that the next frame must see at once. Pointer motion alone waits for the next frame tick,
// as it did when every tick was drawn.
bool wakes_at_once(const SDL_Event& event) { return event.type != SDL_MOUSEMOTION; }

// Events after which the next frame is drawn even if its picture is the one last drawn: the
// window's contents may be gone or stale (resized, exposed, shown again, focus changed), or a key
// press that must show at once.
bool forces_present(const SDL_Event& event) { return event.type == SDL_WINDOWEVENT || event.type == SDL_KEYDOWN; }

// A press (not a repeat) of one of the program's shortcut keys, by the key the layout names.
std::optional<KeyPress> shortcut_key(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || event.key.repeat != 0) return std::nullopt;
    std::optional<Key> key;
    switch (event.key.keysym.sym) {
        case SDLK_SPACE: key = Key::Space; break;
        case SDLK_ESCAPE: key = Key::Escape; break;
        case SDLK_l: key = Key::L; break;
        case SDLK_n: key = Key::N; break;
        case SDLK_r: key = Key::R; break;
        case SDLK_1: key = Key::Digit1; break;
        case SDLK_2: key = Key::Digit2; break;
        case SDLK_3: key = Key::Digit3; break;
        case SDLK_4: key = Key::Digit4; break;
        default: return std::nullopt;
    }
    const Uint16 mod = event.key.keysym.mod;
    return KeyPress{*key, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_SHIFT) != 0};
}

// Ctrl+Q quits as closing the window does, unless a text field has the keyboard.
bool quit_key(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || event.key.repeat != 0 || event.key.keysym.sym != SDLK_q) return false;
    const Uint16 mod = event.key.keysym.mod;
    return (mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_SHIFT | KMOD_GUI)) == 0 && !ImGui::GetIO().WantTextInput;
}

}  // namespace

std::optional<std::string> run_native(const WindowOptions& options, const Creator& creator) {
    // Only a real display counts: never SDL's offscreen or dummy drivers, whatever the environment
    // says. A display server that is not announced is not tried (Wayland's client library would
    // complain on standard error).
    std::string drivers;
    if (has_value("DISPLAY")) drivers = "x11";
    if (has_value("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty()) return std::string("no display server found (neither X11 nor Wayland)");
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_APP_NAME, options.app_name.c_str());
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");

    SdlSession sdl;
    {
        // The X11 window class and the Wayland app id: SDL reads them from its environment while
        // its video subsystem starts (otherwise it takes the executable's file name). They are set
        // for that moment only, so programs started later (a browser for a link) do not inherit them.
        const ScopedVariable x11_class("SDL_VIDEO_X11_WMCLASS", options.app_name);
        const ScopedVariable wayland_app_id("SDL_VIDEO_WAYLAND_WMCLASS", options.app_name);
        if (!sdl.start()) return std::string(SDL_GetError());
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // The sizes are in points. On X11 window coordinates are pixels, and the desktop's scale turns
    // points into them; on Wayland they are points already.
    const char* driver = SDL_GetCurrentVideoDriver();
    const float window_scale = driver != nullptr && std::string_view(driver) == "x11" ? x11_desktop_scale() : 1.0f;
    WindowHandle window(SDL_CreateWindow(options.app_name.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                         to_pixels(options.width, window_scale), to_pixels(options.height, window_scale),
                                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window) return std::string(SDL_GetError());
    SDL_SetWindowMinimumSize(window.get(), to_pixels(options.min_width, window_scale),
                             to_pixels(options.min_height, window_scale));
    GlContext gl(window.get());
    if (gl.get() == nullptr) return std::string(SDL_GetError());
    SDL_GL_MakeCurrent(window.get(), gl.get());
    // Vertical sync where the driver has it: a drawn frame then waits for the display. Frames are
    // paced by the clock either way, since a frame that is not drawn does not swap.
    SDL_GL_SetSwapInterval(1);
    SDL_DisplayMode mode{};
    const int refresh = SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window.get()), &mode) == 0 && mode.refresh_rate > 0
                            ? mode.refresh_rate
                            : 60;

    ImGuiSession imgui;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of the toolkit's is stored
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;  // PointerShapes sets it
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    Backends backends(window.get(), gl.get());
    if (!backends.ok()) return std::string("the OpenGL renderer could not be started");

    int window_w = 0;
    int window_h = 0;
    int drawable_w = 0;
    int drawable_h = 0;
    SDL_GetWindowSize(window.get(), &window_w, &window_h);
    SDL_GL_GetDrawableSize(window.get(), &drawable_w, &drawable_h);
    // A Wayland compositor's scale: the drawable in pixels against the window in points.
    const float drawable_scale =
        window_w > 0 && drawable_w > window_w ? static_cast<float>(drawable_w) / static_cast<float>(window_w) : 1.0f;

    SdlPlatform platform(window.get());
    // Fonts are baked at the pixels a point takes, so text stays sharp.
    CreationContext context{*io.Fonts, window_scale * drawable_scale};
    Created created = creator(context);
    ui::kit::TextBridge text(
        created.fonts,
        [] {
            std::string pasted;
            if (char* clip = SDL_GetClipboardText()) {
                pasted = clip;
                SDL_free(clip);
            }
            return pasted;
        },
        [](const std::string& copied) { SDL_SetClipboardText(copied.c_str()); });
    text.install(io);
    // Every event goes to ImGui, typed text through the bridge; shortcut keys are noted for the frame.
    auto handle = [&](const SDL_Event& event) {
        if (event.type == SDL_TEXTINPUT) {
            text.type(io, event.text.text);
        } else {
            ImGui_ImplSDL2_ProcessEvent(&event);
        }
        if (const auto press = shortcut_key(event)) platform.add_key(*press);
        return !closes_window(event, window.get()) && !quit_key(event);
    };

    // Every frame tick (the display's refresh rate) runs the whole frame cycle: clocks, alerts,
    // sound, layout, autosave. Only a frame whose picture differs from the one on screen is drawn
    // and swapped; otherwise the loop sleeps until the next tick or until input arrives.
    using Clock = std::chrono::steady_clock;
    const auto frame_period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / refresh));
    auto next_tick = Clock::now();
    auto last_frame = next_tick;
    bool running = true;
    bool font_texture_uploaded = false;
    bool present_next = true;
    PictureMemory on_screen;
    PointerShapes pointer;
    // Input runs a frame at once and brings the two after it forward too: the toolkit sees a press
    // and a release that came together over two frames, and a click's effect on what the frame
    // drew before the clicked item in the frame after that.
    int prompt_frames = 0;
    std::optional<SDL_Event> held_release;
    while (running) {
        SDL_Event event;
        platform.forget_keys();
        // ImGui sees only whether a key is down when the frame starts: a key pressed and released
        // between two frames (a quick tap) would be missed, so its release waits for the next one.
        std::bitset<SDL_NUM_SCANCODES> went_down;
        // False for a release of a key that went down since the last frame: it is held back.
        auto take = [&] {
            const auto key = static_cast<std::size_t>(event.key.keysym.scancode);
            const bool is_key = (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && key < went_down.size();
            if (is_key && event.type == SDL_KEYUP && went_down[key]) {
                held_release = event;
                return false;
            }
            if (is_key && event.type == SDL_KEYDOWN) went_down[key] = true;
            return true;
        };
        bool woken = prompt_frames > 0;
        auto use = [&] {
            if (forces_present(event)) present_next = true;
            if (wakes_at_once(event)) {
                woken = true;
                prompt_frames = 3;
            }
            running = handle(event) && running;
        };
        bool quiet = false;  // the last wait ran out with nothing in the queue: no need to look again
        if (held_release) {
            event = *held_release;
            held_release.reset();
            use();
        } else {
            // Without a repaint request the next frame waits for input, or half a second at most.
            const auto deadline = platform.repaint_requested()
                                      ? next_tick
                                      : std::max(next_tick, last_frame + std::chrono::milliseconds(500));
            while (running && !woken) {
                const auto now = Clock::now();
                if (now >= deadline) break;
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
                quiet = SDL_WaitEventTimeout(&event, static_cast<int>(left)) == 0;
                if (quiet) continue;
                if (!take()) break;
                use();
            }
        }
        if (!quiet) {
            while (!held_release && SDL_PollEvent(&event) != 0 && take()) use();
        }
        if (!running) break;
        if (prompt_frames > 0) --prompt_frames;
        last_frame = Clock::now();
        const bool on_tick = last_frame >= next_tick;

        platform.begin_frame();
        ImGui_ImplOpenGL3_NewFrame();
        if (!font_texture_uploaded) {
            // The atlas now lives on the GPU: its CPU-side pixels are no longer needed.
            io.Fonts->ClearTexData();
            font_texture_uploaded = true;
        }
        ImGui_ImplSDL2_NewFrame();
        if (window_scale != 1.0f) to_points(io, window_scale);
        ImGui::NewFrame();
        {
            ui::kit::Ui ui(created.fonts, platform, nullptr, &text);
            frame(*created.app, ui);
        }
        ImGui::Render();
        pointer.show(ImGui::GetMouseCursor());
        const bool hidden = (SDL_GetWindowFlags(window.get()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
        if (hidden) {
            on_screen.forget();
        } else if (on_screen.replace(*ImGui::GetDrawData()) || present_next) {
            glViewport(0, 0, static_cast<int>(io.DisplaySize.x * io.DisplayFramebufferScale.x),
                       static_cast<int>(io.DisplaySize.y * io.DisplayFramebufferScale.y));
            const ImVec4 backdrop = ImGui::ColorConvertU32ToFloat4(ui::kit::rgb(ui::kit::kBackdrop));
            glClearColor(backdrop.x, backdrop.y, backdrop.z, backdrop.w);
            glClear(GL_COLOR_BUFFER_BIT);
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
            SDL_GL_SwapWindow(window.get());
            present_next = false;
        }

        // Characters shown for the first time in this frame get their glyphs before the next one.
        switch (created.fonts.update_atlas(*io.Fonts)) {
            case ui::kit::AtlasChange::None: break;
            case ui::kit::AtlasChange::Area: {
                const ui::kit::AtlasArea area = created.fonts.changed_area(*io.Fonts);
                glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(io.Fonts->TexID)));
                glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                glTexSubImage2D(GL_TEXTURE_2D, 0, area.x, area.y, area.width, area.height, GL_RGBA, GL_UNSIGNED_BYTE,
                                area.pixels);
                platform.request_repaint();
                present_next = true;  // the same draw data now shows other pixels
                break;
            }
            case ui::kit::AtlasChange::Whole:
                ImGui_ImplOpenGL3_DestroyFontsTexture();
                ImGui_ImplOpenGL3_CreateFontsTexture();
                io.Fonts->ClearTexData();
                platform.request_repaint();
                present_next = true;
                break;
        }

        // A frame that input brought forward leaves the tick where it was. Behind time (a slow
        // frame, a swap that waited for the display) the next frame starts at once.
        if (on_tick) {
            next_tick += frame_period;
            const auto now = Clock::now();
            if (next_tick < now) next_tick = now;
        }
    }
    created.app->on_exit();
    created.app.reset();
    return std::nullopt;
}

}  // namespace app
