/*
 * Draws the alarm cards in a grid and, when open_dialog asks for it, the editor for a new alarm.
 * Cards change the app's alarms and the alarm watch directly, while the editor works on the
 * new_alarm fields until add_alarm turns them into an alarm. Clicks that remove or add something
 * are noted while drawing and carried out once the surrounding layout is finished.
 */
#include "ui/alarms.h"

#include <optional>

#include <fmt/format.h>

#include "alarms/bell.h"
#include "clocks/wall_time.h"
#include "model/alarm.h"
#include "record/record.h"
#include "ui/widgets/card.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/time_wheels.h"

namespace ui {

namespace {

constexpr float kTimeSize = 34.0f;
constexpr float kSummarySize = 13.0f;
constexpr float kDayTextSize = 13.0f;
constexpr float kRowGap = 10.0f;
constexpr float kEditorWidth = 300.0f;

// A snoozed alarm says until when, and its snooze can be cancelled.
void snooze_line(kit::Ui& ui, alarms::AlarmWatch& watch, const model::Alarm& alarm) {
    const alarms::Ring* snooze = alarms::snooze_of(watch, alarm.id);
    if (snooze == nullptr) return;
    // The remainder of a negative number is negative in C++, so a day is added and the remainder
    // taken again. With 86400 seconds in a day, -3600 becomes 82800, shown as 23:00.
    const std::int64_t time_of_day = ((snooze->snoozed_until % clocks::kSecsPerDay) + clocks::kSecsPerDay) % clocks::kSecsPerDay;
    bool cancel = false;
    {
        auto row = ui.row();
        ui.label(fmt::format("Snoozed until {:02}:{:02}", time_of_day / 3600, time_of_day % 3600 / 60),
                 {kSummarySize, kit::rgb(kit::palette::kAccent)});
        auto right = ui.right_to_left();
        kit::ButtonStyle style;
        style.text_size = kSummarySize;
        cancel = ui.button("Cancel snooze", style);
    }
    if (cancel) alarms::cancel_snooze(watch, alarm.id);
}

// One card; true when its delete button was clicked.
bool alarm_card(kit::Ui& ui, alarms::AlarmWatch& watch, model::Alarm& alarm, float width) {
    bool remove = false;
    // Stays open until the function returns, so the snooze line and the bar below are drawn inside
    // the card.
    auto card = ui.frame(widgets::card_frame(), width);
    {
        auto row = ui.row();
        {
            auto column = ui.column();
            // Chosen before the check box is drawn, so a toggle recolours the time only on the
            // next frame.
            const std::uint32_t colour = alarm.enabled ? kit::palette::kText : kit::palette::kMuted;
            ui.label(fmt::format("{:02}:{:02}", alarm.hour, alarm.minute), {kTimeSize, kit::rgb(colour)});
            ui.label(model::days_summary(alarm.days), {kSummarySize, kit::rgb(kit::palette::kSecondary)});
        }
        auto right = ui.right_to_left();
        // The row fills from the right here: the delete button takes the edge and the check box
        // sits to its left.
        remove = ui.button("X");
        ui.checkbox("alarm_on", alarm.enabled);
    }
    snooze_line(ui, watch, alarm);
    // Drawn after the check box, so a toggle shows or hides the bar in the same frame.
    if (alarm.enabled) ui.progress_bar(1.0f, kit::rgb(kit::palette::kAccent));
    return remove;
}

void alarm_grid(record::VesperlyApp& app, kit::Ui& ui) {
    const int columns = widgets::grid_columns(ui);
    const std::size_t count = app.alarms.size();
    const std::size_t per_row = static_cast<std::size_t>(columns);
    // Erasing inside the loop would shift the later alarms and leave count too high, so the
    // position is kept until the grid is drawn.
    std::optional<std::size_t> removed;
    // Five alarms in two columns give rows starting at 0, 2 and 4, the last with a single card.
    // This relies on grid_columns returning at least 1, as a step of 0 would never end.
    for (std::size_t first = 0; first < count; first += per_row) {
        {
            auto row = ui.row();
            const float width = widgets::card_width(ui.available().x, columns);
            for (std::size_t k = first; k < first + per_row && k < count; ++k) {
                if (k > first) ui.space(widgets::kCardGap);
                // The cards use the same widget names, so the position keeps their buttons and
                // check boxes apart.
                auto id = ui.push_id(static_cast<int>(k));
                if (alarm_card(ui, app.alarm_watch, app.alarms[k], width)) removed = k;
            }
        }
        ui.space(kRowGap);
    }
    if (removed.has_value()) app.alarms.erase(app.alarms.begin() + static_cast<std::ptrdiff_t>(*removed));
}

void day_buttons(kit::Ui& ui, model::Days& days) {
    auto row = ui.row({kit::kInteractiveHeight, 6.0f});
    for (std::size_t d = 0; d < days.size(); ++d) {
        kit::ButtonStyle style;
        style.text_size = kDayTextSize;
        style.padding = ImVec2(8.0f, 10.0f);
        style.selectable = true;
        style.selected = days[d];
        style.text_color = kit::rgb(days[d] ? kit::palette::kText : kit::palette::kMuted);
        // The style was filled from the old value, so a clicked day changes its look on the next
        // frame.
        if (ui.button(model::day_name(d), style)) days[d] = !days[d];
    }
}

void new_alarm_editor(record::VesperlyApp& app, kit::Ui& ui) {
    bool open = true;
    widgets::DialogChoice choice;
    {
        auto window = ui.dialog("New alarm", &open);
        ui.min_content_width(kEditorWidth);
        ui.space(8.0f);
        widgets::time_wheels(ui, "alarm", app.new_alarm_hour, app.new_alarm_minute, nullptr);
        ui.space(8.0f);
        day_buttons(ui, app.new_alarm_days);
        ui.space(12.0f);
        choice = widgets::dialog_buttons(ui);
    }
    // Adding also closes the editor through the next line, as Cancel and the window's own close
    // do.
    if (choice.add) add_alarm(app);
    if (!open || choice.cancel || choice.add) app.open_dialog = record::kNoDialog;
}

}  // namespace

void add_alarm(record::VesperlyApp& app) {
    model::Alarm alarm;
    alarm.id = app.next_alarm_id;
    alarm.hour = app.new_alarm_hour;
    alarm.minute = app.new_alarm_minute;
    alarm.days = app.new_alarm_days;
    alarm.enabled = true;
    alarm.vibrate = true;
    app.alarms.push_back(std::move(alarm));
    // Moves on with each alarm and is not wound back on deletion, because snoozes are looked up by
    // id.
    ++app.next_alarm_id;
    app.new_alarm_days = {};
}

void show_alarms(record::VesperlyApp& app, kit::Ui& ui) {
    ui.space(8.0f);
    ui.space(14.0f);
    if (app.alarms.empty()) {
        widgets::empty_state(ui, "No alarms yet", "Tap the + button to create one");
    } else {
        alarm_grid(app, ui);
    }
    // Comes after the grid, so an alarm added here gets its card on the next frame.
    if (app.open_dialog == record::kNewAlarmDialog) new_alarm_editor(app, ui);
}

}  // namespace ui
