#include "app/frame.h"

#include <imgui.h>

#include <optional>

#include "app/clock_step.h"
#include "app/next_change.h"
#include "record/record.h"
#include "theme/visuals.h"
#include "ui/alarms/alarm_ring.h"
#include "ui/chrome/content.h"
#include "ui/chrome/credits.h"
#include "ui/chrome/history_window.h"
#include "ui/chrome/nav.h"
#include "ui/chrome/shortcuts.h"
#include "ui/chrome/top_bar.h"

namespace program {

namespace {

// The clocks' next change asks for the frame that shows it; whatever moves on screen asked for
// its own frames while it was laid out.
void plan_next_frame(const record::VesperlyApp& app, ui::kit::Ui& ui, double now, clocks::WallTime wall) {
    if (const std::optional<double> next = next_change(app, now, wall, ui.platform().wall_fraction())) {
        ui.platform().request_step_at(now + *next);
    }
}

}  // namespace

// Each step sees what the steps before it changed: the views show the clocks after the clock
// step, and the autosave writes what the views changed in this frame.
void frame(record::VesperlyApp& app, ui::kit::Ui& ui) {
    const double now = ui.time();
    const clocks::WallTime wall = ui.platform().wall_time();
    clock_step(app, ui.platform(), now, wall);
    theme::setup_visuals(ImGui::GetStyle());
    ui::apply_shortcuts(app, ui);
    ui::show_top_bar(app, ui);
    ui::show_nav(app, ui);
    ui::show_content(app, ui);
    ui::show_credits_window(app, ui);
    ui::show_history_window(app, ui);
    ui::show_alarm_ring(app, ui);  // above whatever dialog is open, which stays open beneath
    autosave(app, now);
    plan_next_frame(app, ui, now, wall);
}

}  // namespace program
