#include <imgui.h>

#include "app/shell.h"
#include "settings/storage.h"
#include "theme/visuals.h"
#include "ui/kit/style.h"

namespace app {

Creator run_with() {
    return [](CreationContext& context) {
        Created created{nullptr, ui::kit::Fonts::add_to_atlas(context.atlas, context.pixels_per_point)};
        ImGui::GetIO().FontDefault = created.fonts.get(ui::kit::Family::Proportional, ui::kit::kBodySize).font;
        theme::setup_visuals(ImGui::GetStyle());
        created.app = std::make_unique<VesperlyApp>(settings::load(), [](const settings::Settings& s) { settings::save(s); });
        return created;
    };
}

}  // namespace app
