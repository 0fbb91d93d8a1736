#include <imgui.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/creator.h"
#include "audio/outputs.h"
#include "history/history.h"
#include "record/record.h"
#include "settings/storage.h"
#include "theme/visuals.h"
#include "ui/kit/style.h"

namespace program {

namespace {

// Writes the document through `saver` and tells `failures` of a save that did not happen.
record::VesperlyApp::Saver traced(settings::Saver saver, const std::optional<std::filesystem::path>& path,
                                  diagnostics::FailureLog& failures) {
    std::string what = "settings not saved";
    if (path) what += " to " + path->string();
    return [saver = std::move(saver), what = std::move(what), &failures](const settings::Settings& s) mutable {
        if (const std::optional<std::string> why = saver.save(s)) {
            failures.failed(what, *why);
        } else {
            failures.succeeded(what);
        }
    };
}

// The focus history in its file (history.sqlite); none without one.
std::unique_ptr<history::History> focus_history(const std::optional<std::filesystem::path>& file,
                                                std::function<void()> wake) {
    if (!file) return nullptr;
    history::History::Options options;
    options.file = *file;
    options.ready = std::move(wake);
    return std::make_unique<history::History>(std::move(options));
}

}  // namespace

std::unique_ptr<record::VesperlyApp> make_record(diagnostics::FailureLog& failures, std::function<void()> wake) {
    // The settings document and the history: beside the program, or in the user's folders for a
    // system install.
    const std::optional<settings::Places> places = settings::places();
    const auto path = places ? std::optional<std::filesystem::path>(places->settings) : std::nullopt;
    // What the loader found at the path decides what the saves may do there: a file it could not
    // read is never replaced, a rejected one is copied aside before it is.
    settings::Loaded loaded = path ? settings::load_from(*path) : settings::Loaded{};
    auto app = std::make_unique<record::VesperlyApp>(
        loaded.settings, traced(settings::Saver(path, loaded.found), path, failures), audio::alsa_outputs(failures));
    app->services.history =
        focus_history(places ? std::optional<std::filesystem::path>(places->history) : std::nullopt, std::move(wake));
    return app;
}

void reopen_history(record::VesperlyApp& app, std::function<void()> wake) {
    const std::optional<settings::Places> places = settings::places();
    app.services.history =
        focus_history(places ? std::optional<std::filesystem::path>(places->history) : std::nullopt, std::move(wake));
}

ui::kit::Fonts add_fonts(ImFontAtlas& atlas, float pixels_per_point) {
    ui::kit::Fonts fonts = ui::kit::Fonts::add_to_atlas(atlas, pixels_per_point);
    ImGui::GetIO().FontDefault = fonts.get(ui::kit::Family::Proportional, ui::kit::kBodySize).font;
    theme::setup_visuals(ImGui::GetStyle());
    return fonts;
}

}  // namespace program
