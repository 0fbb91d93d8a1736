/*
 * Shows the alarms that are ringing in one window and ends the ringing with the button pressed.
 * The list is asked for afresh on each call, so the window goes once the watch reports none.
 * Snooze and Stop act on all of them together.
 */
#include "ui/alarm_ring.h"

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

std::string time_text(const alarms::Ring& ring) { return fmt::format("{:02}:{:02}", ring.hour, ring.minute); }

}  // namespace

void show_alarm_ring(record::VesperlyApp& app, kit::Ui& ui) {
    const std::vector<const alarms::Ring*> shown = alarms::ringing(app.alarm_watch);
    if (shown.empty()) return;
    // Declared outside the block, so the choice is acted on after the window's scope has ended and
    // the rings have been drawn.
    widgets::ButtonPair pressed;
    {
        auto window = ui.dialog("Alarm", nullptr);
        ui.min_content_width(kMinWidth);
        {
            auto column = ui.column(kit::Align::Center, 4.0f);
            const std::string time = time_text(*shown.front());
            ui.label(time, {kTimeSize, kit::rgb(kit::palette::kText)});
            // Every alarm ringing now: its label, and its own time when it differs.
            for (const alarms::Ring* ring : shown) {
                const std::string own = time_text(*ring);
                // With 07:00 as the large time, a 07:05 alarm "Gym" reads "07:05  Gym", or just
                // "07:05" without a label. An unlabelled 07:00 alarm gives an empty line, which is
                // skipped.
                const std::string line = own == time ? ring->label
                                         : ring->label.empty() ? own
                                                               : fmt::format("{}  {}", own, ring->label);
                if (!line.empty()) ui.label(line, {kLabelSize, kit::rgb(kit::palette::kSecondary)});
            }
        }
        ui.space(16.0f);
        pressed = widgets::button_pair(ui, "Snooze", "Stop");
    }
    // Either way no alarm rings any more: the sound stops at once.
    if (pressed.right) {
        alarms::stop_ringing(app.alarm_watch);
        app.audio->stop_alert();
    } else if (pressed.left) {
        alarms::snooze_ringing(app.alarm_watch, ui.time(), ui.platform().wall_time().local_secs);
        app.audio->stop_alert();
    }
}

}  // namespace ui
