/*
 * Fills the space between the top bar and the navigation bar with the view of the active tab. The
 * Pomodoro view is drawn straight into the panel; the others share one scroll area, and an unknown
 * tab value shows the stopwatch.
 */
#include "ui/content.h"

#include "record/record.h"
#include "ui/alarms.h"
#include "ui/chrome.h"
#include "ui/pomodoro.h"
#include "ui/stopwatch.h"
#include "ui/timers.h"

namespace ui {

void show_content(record::VesperlyApp& app, kit::Ui& ui, const labels::Labels&) {
    const ImVec2 screen = ui.screen_size();
    kit::FrameStyle frame;
    frame.fill = kit::rgb(kit::palette::kBackground);
    frame.inner_margin = {16.0f, 16.0f, 12.0f, 12.0f};
    auto panel = ui.panel("##content", ImRect(0.0f, kTopBarHeight, screen.x, screen.y - kNavHeight), frame);

    // Returns before the scroll area is opened, so this view gets the panel's full height and no
    // outer scrolling.
    if (app.active_tab == record::kPomodoroTab) {
        show_pomodoro_tab(app, ui);
        return;
    }
    // The Timers and Alarms lists keep their last cards clear of the floating add button.
    const bool lists = app.active_tab == record::kTimersTab || app.active_tab == record::kAlarmsTab;
    auto scroll = ui.scroll_area("##tab", -1.0f, lists ? kit::Margin{0.0f, 0.0f, 0.0f, 96.0f} : kit::Margin{});
    switch (app.active_tab) {
        case record::kTimersTab: show_timers(app, ui); break;
        case record::kAlarmsTab: show_alarms(app, ui); break;
        default: show_stopwatch(app, ui); break;
    }
}

}  // namespace ui
