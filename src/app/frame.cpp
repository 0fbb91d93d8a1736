#include "app/frame.h"

#include <imgui.h>

#include "app/clock_step.h"
#include "labels/labels.h"
#include "record/record.h"
#include "theme/visuals.h"
#include "ui/alarm_ring.h"
#include "ui/content.h"
#include "ui/credits.h"
#include "ui/nav.h"
#include "ui/shortcuts.h"
#include "ui/top_bar.h"

namespace app {

// Each step sees what the steps before it changed: the views show the clocks after the clock
// step, and the autosave writes what the views changed in this frame.
void frame(record::VesperlyApp& app, ui::kit::Ui& ui) {
    const double now = ui.time();
    clock_step(app, ui.platform(), now, ui.platform().wall_time());
    theme::setup_visuals(ImGui::GetStyle());
    const labels::Labels labels;
    ui::apply_shortcuts(app, ui);
    ui::show_top_bar(app, ui, labels);
    ui::show_nav(app, ui, labels);
    ui::show_content(app, ui, labels);
    ui::show_credits_window(app, ui);
    ui::show_alarm_ring(app, ui);  // above whatever dialog is open, which stays open beneath
    autosave(app, now);
    ui.platform().request_repaint();
}

}  // namespace app
