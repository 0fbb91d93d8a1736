#include <imgui.h>

#include "app/shell.h"
#include "audio/outputs.h"
#include "settings/storage.h"
#include "theme/visuals.h"
#include "ui/kit/style.h"

namespace app {

Creator run_with() {
    return [](CreationContext& context) {
        Created created{nullptr, ui::kit::Fonts::add_to_atlas(context.atlas, context.pixels_per_point)};
        ImGui::GetIO().FontDefault = created.fonts.get(ui::kit::Family::Proportional, ui::kit::kBodySize).font;
        theme::setup_visuals(ImGui::GetStyle());
        // What the loader found at the path decides what the saves may do there: a file it could
        // not read is never replaced, a rejected one is copied aside before it is.
        const auto path = settings::settings_path();
        settings::Loaded loaded = path ? settings::load_from(*path) : settings::Loaded{};
        created.app = std::make_unique<record::VesperlyApp>(
            loaded.settings,
            [saver = settings::Saver(path, loaded.found)](const settings::Settings& s) mutable { saver.save(s); },
            audio::alsa_outputs());
        return created;
    };
}

}  // namespace app
