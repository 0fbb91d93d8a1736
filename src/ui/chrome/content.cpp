#include "ui/chrome/content.h"

#include "record/record.h"
#include "ui/alarms/alarms.h"
#include "ui/chrome/bars.h"
#include "ui/pomodoro/pomodoro.h"
#include "ui/stopwatch/stopwatch.h"
#include "ui/timers/timers.h"

namespace ui {

void show_content(record::VesperlyApp& app, kit::Ui& ui, const labels::Labels&) {
    const ImVec2 screen = ui.screen_size();
    kit::FrameStyle frame;
    frame.fill = kit::rgb(kit::palette::kBackground);
    frame.inner_margin = {16.0f, 16.0f, 12.0f, 12.0f};
    auto panel = ui.panel("##content", ImRect(0.0f, kTopBarHeight, screen.x, screen.y - kNavHeight), frame);

    // The Timers and Alarms tabs scroll their lists themselves; the Stopwatch tab scrolls whole.
    switch (app.active_tab) {
        case record::kPomodoroTab: show_pomodoro_tab(app, ui); break;
        case record::kTimersTab: show_timers(app, ui); break;
        case record::kAlarmsTab: show_alarms(app, ui); break;
        default: {
            auto scroll = ui.scroll_area("##tab");
            show_stopwatch(app, ui);
            break;
        }
    }
}

}  // namespace ui
