#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <imgui.h>

#include "diagnostics/failure_log.h"
#include "ui/kit/fonts.h"

namespace record {
class VesperlyApp;
}

namespace app {

// The native window the program asks for.
struct WindowOptions {
    std::string app_name = "VESPERLY";  // also the title and the window class / app id
    int width = 420;
    int height = 820;
    int min_width = 360;
    int min_height = 600;
};

// What the creator gets once the window and its OpenGL context exist.
struct CreationContext {
    ImFontAtlas& atlas;
    float pixels_per_point;
    diagnostics::FailureLog& failures;  // where failures that lose the user's work are told
    // Asks the loop for a frame soon; may be called from any thread (the history's, when a
    // summary is ready).
    std::function<void()> wake;
};

// What the creator hands back: the application record and the fonts it registered.
struct Created {
    std::unique_ptr<record::VesperlyApp> app;
    ui::kit::Fonts fonts;
};

using Creator = std::function<Created(CreationContext&)>;

// The program's creator: registers the fonts, applies the theme, loads the settings and builds
// the application record with its focus history beside the settings document.
Creator run_with();

// Opens the window, runs frames until it is closed, then calls on_exit. Returns the description
// of the failure when no window could be made.
std::optional<std::string> run_native(const WindowOptions& options, const Creator& creator);

}  // namespace app
