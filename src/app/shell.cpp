/*
 * Runs the window's whole life: opens it, has the creator build the application record and fonts,
 * loops over frames until the loop ends, then shuts the record down. The order of the locals
 * matters, since later ones hold references to earlier ones and are destroyed first.
 */
#include "app/shell.h"

#include <SDL.h>

#include <string>
#include <utility>

#include "app/event_loop.h"
#include "app/frame.h"
#include "app/notifier.h"
#include "app/sdl_platform.h"
#include "app/sdl_window.h"
#include "record/record.h"
#include "ui/kit/typing.h"

namespace app {

namespace {

std::string read_clipboard() {
    std::string pasted;
    if (char* clip = SDL_GetClipboardText()) {
        pasted = clip;
        // SDL hands over ownership of the text, so it is freed once copied.
        SDL_free(clip);
    }
    return pasted;
}

void write_clipboard(const std::string& copied) { SDL_SetClipboardText(copied.c_str()); }

}  // namespace

std::optional<std::string> run_native(const WindowOptions& options, const Creator& creator) {
    diagnostics::FailureLog failures;
    Notifier notifier(failures);
    SdlWindow::Opened opened = SdlWindow::open(options);
    // Returns before the creator is called, so no record exists and on_exit is not due.
    if (!opened.window) return std::move(opened.failure);
    SdlWindow& window = *opened.window;
    SdlPlatform platform(window.sdl(), notifier);

    // Fonts are baked at the pixels a point takes, so text stays sharp.
    CreationContext context{*ImGui::GetIO().Fonts, window.pixels_per_point(), failures,
                            [&platform] { platform.wake(); }};
    Created created = creator(context);
    ui::kit::TextBridge text(created.fonts, read_clipboard, write_clipboard);
    text.install(ImGui::GetIO());

    EventLoop loop(window, platform, created.fonts, text);
    loop.run([&](ui::kit::Ui& ui) { frame(*created.app, ui); });

    created.app->on_exit();
    // Destroyed here, while the platform that the wake callback refers to is still alive.
    created.app.reset();
    return std::nullopt;
}

}  // namespace app
