#include "ui/alarms/alarm_ring.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "alarms/bell.h"
#include "audio/audio.h"
#include "record/record.h"
#include "ui/widgets/dialog_buttons.h"

namespace ui {

namespace {

constexpr float kMinWidth = 300.0f;
constexpr float kTimeSize = 64.0f;
constexpr float kLabelSize = 16.0f;
constexpr float kLineGap = 4.0f;
constexpr float kMostListHeight = 0.4f;  // of the window's height

std::string time_text(const alarms::Ring& ring) { return fmt::format("{:02}:{:02}", ring.hour, ring.minute); }

bool has_line(const alarms::Ring& ring, const alarms::Ring& first) {
    return !ring.label.empty() || ring.hour != first.hour || ring.minute != first.minute;
}

// Its label, and its own time when it differs from the one shown large.
std::string line_of(const alarms::Ring& ring, const alarms::Ring& first) {
    const bool same_time = ring.hour == first.hour && ring.minute == first.minute;
    if (same_time) return ring.label;
    if (ring.label.empty()) return time_text(ring);
    return time_text(ring) + "  " + ring.label;
}

// Every alarm ringing now, one line each; however many ring, only the lines on screen are built.
void ringing_lines(kit::Ui& ui, const std::vector<const alarms::Ring*>& shown) {
    std::vector<const alarms::Ring*> lines;
    for (const alarms::Ring* ring : shown) {
        if (has_line(*ring, *shown.front())) lines.push_back(ring);
    }
    if (lines.empty()) return;
    auto list = ui.scroll_area("##ringing", kMostListHeight * ui.screen_size().y);
    kit::RowsStyle style;
    style.spacing = kLineGap;
    ui.virtual_rows(static_cast<int>(lines.size()), kLabelSize, [&](int r) {
        auto column = ui.column(kit::Align::Center);
        ui.label_fit(line_of(*lines[static_cast<std::size_t>(r)], *shown.front()),
                     {kLabelSize, kit::rgb(kit::palette::kSecondary)});
    }, style);
}

}  // namespace

void show_alarm_ring(record::VesperlyApp& app, kit::Ui& ui) {
    if (!alarms::any_ringing(app.run.alarm_watch)) return;
    const std::vector<const alarms::Ring*> shown = alarms::ringing(app.run.alarm_watch);
    widgets::ButtonPair pressed;
    {
        // To a screen reader an alert, named for the alarm that rings (its label, else its time).
        if (ui.accessible()) {
            const alarms::Ring& first = *shown.front();
            ui.describe_next(kit::as(a11y::Role::Alert, first.label.empty() ? "Alarm " + time_text(first) : first.label));
        }
        auto window = ui.dialog("Alarm", nullptr);
        ui.min_content_width(kMinWidth);
        {
            auto column = ui.column(kit::Align::Center, 4.0f);
            ui.label(time_text(*shown.front()), {kTimeSize, kit::rgb(kit::palette::kText)});
        }
        ringing_lines(ui, shown);
        ui.space(16.0f);
        pressed = widgets::button_pair(ui, "Snooze", "Stop");
    }
    // Either way no alarm rings any more: the sound stops at once.
    if (pressed.right) {
        alarms::stop_ringing(app.run.alarm_watch);
        app.services.audio->stop_alert();
    } else if (pressed.left) {
        alarms::snooze_ringing(app.run.alarm_watch, ui.time(), ui.platform().wall_time().local_secs);
        app.services.audio->stop_alert();
    }
}

}  // namespace ui
