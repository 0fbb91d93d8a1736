#include "ui/alarms/alarms.h"

#include <algorithm>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "alarms/bell.h"
#include "alarms/rule.h"
#include "clocks/wall_time.h"
#include "lists/undo.h"
#include "model/alarm.h"
#include "record/record.h"
#include "ui/alarms/alarm_editor.h"
#include "ui/widgets/card.h"
#include "ui/widgets/undo_bar.h"

namespace ui {

namespace {

constexpr float kTimeSize = 34.0f;
constexpr float kSummarySize = 14.0f;
constexpr float kRowGap = 10.0f;
constexpr float kNoteSize = 13.0f;
const ImVec2 kDeleteButton{kit::kInteractiveWidth, kit::kInteractiveHeight};

// What one card's controls did this frame.
struct AlarmOutcome {
    bool removed = false;
    bool edit = false;
};

// "Weekdays", or "Weekdays · Wake up" for an alarm with a label.
std::string summary_line(const model::Alarm& alarm) {
    std::string line = model::days_summary(alarm.days);
    if (!alarm.label.empty()) {
        line.append(" \u00B7 ");
        // Only the start of a label can show; a card never copies all of a long one.
        line.append(alarm.label, 0, std::min<std::size_t>(alarm.label.size(), 4096));
    }
    return line;
}

// A snoozed alarm says until when, and its snooze can be cancelled.
void snooze_line(kit::Ui& ui, alarms::AlarmWatch& watch, const model::Alarm& alarm) {
    const alarms::Ring* snooze = alarms::snooze_of(watch, alarm.id);
    if (snooze == nullptr) return;
    bool cancel = false;
    {
        auto row = ui.row();
        ui.label(alarms::snoozed_until_text(*snooze), {kSummarySize, kit::rgb(kit::palette::kAccent)});
        auto right = ui.right_to_left();
        kit::ButtonStyle style;
        style.text_size = kSummarySize;
        cancel = ui.button("Cancel snooze", style);
    }
    if (cancel) alarms::cancel_snooze(watch, alarm.id);
}

// One card: the time and the days (with the label) at the left, the switch and the delete button
// at the right; below them, while the alarm is snoozed, until when. On or off, cards have the
// same height, so that two columns stay level.
AlarmOutcome alarm_card(kit::Ui& ui, alarms::AlarmWatch& watch, model::Alarm& alarm, float width, bool focus) {
    AlarmOutcome out;
    const std::string time = fmt::format("{:02}:{:02}", alarm.hour, alarm.minute);
    // To a screen reader the card is a list item named by its time and days (and label).
    auto group = ui.group(a11y::Role::ListItem, ui.accessible() ? time + ", " + summary_line(alarm) : std::string());
    auto card = ui.frame(widgets::card_frame(), width);
    {
        auto row = ui.row();
        const float text_width =
            std::max(ui.available().x - kDeleteButton.x - kit::kSwitchWidth - 2.0f * kit::kItemSpacing, 0.0f);
        {
            auto column = ui.column();
            const std::uint32_t colour = alarm.enabled ? kit::palette::kText : kit::palette::kMuted;
            ui.label(time, {kTimeSize, kit::rgb(colour)});
            ui.label_fit(summary_line(alarm), {kSummarySize, kit::rgb(kit::palette::kSecondary)}, text_width);
        }
        if (focus) ui.focus_next();
        ui.describe_next(kit::named("Edit"));
        out.edit = ui.link_area(ui.last_rect(), "edit").clicked;
        auto right = ui.right_to_left();
        kit::ButtonStyle close;
        close.size = kDeleteButton;
        ui.describe_next(kit::named("Delete"));
        out.removed = ui.button("X", close);
        ui.describe_next(kit::named("On"));
        ui.toggle("alarm_on", alarm.enabled);
    }
    snooze_line(ui, watch, alarm);
    return out;
}

struct ListOutcome {
    std::optional<std::size_t> removed;
    std::optional<std::size_t> edited;
};

int row_to_reveal(record::VesperlyApp& app, std::size_t per_row) {
    if (!app.alarms_tab.focus_alarm) return -1;
    for (std::size_t k = 0; k < app.alarms.size(); ++k) {
        if (app.alarms[k].id == *app.alarms_tab.focus_alarm) return static_cast<int>(k / per_row);
    }
    app.alarms_tab.focus_alarm.reset();
    return -1;
}

// Alarms in list (creation) order, one or two to a row; only the rows on screen are built. Rows
// are as high as the tallest card built in the frame before (a snoozed alarm's card is taller).
ListOutcome alarm_grid(record::VesperlyApp& app, kit::Ui& ui, float height) {
    ListOutcome out;
    const int columns = widgets::grid_columns(ui);
    const auto per_row = static_cast<std::size_t>(columns);
    const std::size_t count = app.alarms.size();
    const int rows = static_cast<int>((count + per_row - 1) / per_row);
    kit::RowsStyle style;
    style.spacing = kRowGap + kit::kItemSpacing;
    style.reveal = row_to_reveal(app, per_row);
    float tallest = 0.0f;
    auto list = ui.scroll_area("##alarm_list", height);
    auto group = ui.group(a11y::Role::List);
    ui.virtual_rows(rows, app.alarms_tab.alarm_row_height, [&](int r) {
        auto row = ui.row();
        const float width = widgets::card_width(ui.available().x, columns);
        const std::size_t first = static_cast<std::size_t>(r) * per_row;
        for (std::size_t k = first; k < first + per_row && k < count; ++k) {
            if (k > first) ui.space(widgets::kCardGap);
            model::Alarm& alarm = app.alarms[k];
            const bool focus = app.alarms_tab.focus_alarm == alarm.id;
            if (focus) app.alarms_tab.focus_alarm.reset();
            auto id = ui.push_id(static_cast<int>(k));
            const AlarmOutcome outcome = alarm_card(ui, app.run.alarm_watch, alarm, width, focus);
            tallest = std::max(tallest, ui.last_rect().GetHeight());
            if (outcome.removed) out.removed = k;
            if (outcome.edit) out.edited = k;
        }
    }, style);
    if (tallest > 0.0f) app.alarms_tab.alarm_row_height = tallest;
    return out;
}

bool undo_shown(record::VesperlyApp& app, double now) {
    if (app.alarms_tab.deleted_alarm && now >= app.alarms_tab.deleted_alarm->until) app.alarms_tab.deleted_alarm.reset();
    return app.alarms_tab.deleted_alarm.has_value();
}

void undo_delete(record::VesperlyApp& app, kit::Ui& ui) {
    lists::Deleted<model::Alarm>& deleted = *app.alarms_tab.deleted_alarm;
    const std::string what = fmt::format("Alarm {:02}:{:02} deleted", deleted.item.hour, deleted.item.minute);
    if (!widgets::offer_undo(ui, deleted, app.alarms, what)) return;
    app.alarms_tab.focus_alarm = app.alarms_tab.deleted_alarm->item.id;
    app.alarms_tab.deleted_alarm.reset();
    app.autosave.save_now = true;
}

// Where nothing can wake the computer from sleep and an alarm is on: said once, in one quiet line
// under the list (not on each card, not as a notification).
bool wake_note_shown(const record::VesperlyApp& app) {
    return !app.run.computer_wakes_for_alarms && alarms::any_can_ring(app.alarms);
}

void wake_note(kit::Ui& ui) {
    ui.label_fit("This computer will not wake up for alarms", {kNoteSize, kit::rgb(kit::palette::kMuted)},
                 ui.available().x);
}

}  // namespace

void show_alarms(record::VesperlyApp& app, kit::Ui& ui) {
    ui.space(8.0f);
    ui.space(14.0f);
    const bool undo = undo_shown(app, ui.time());
    const bool note = wake_note_shown(app);
    const float below = (undo ? widgets::kUndoBarHeight + kit::kItemSpacing : 0.0f) +
                        (note ? ui.text_size("Ag", kNoteSize).y + kit::kItemSpacing : 0.0f);
    const float height = std::max(ui.available().y - below, 1.0f);
    ListOutcome list;
    if (app.alarms.empty()) {
        widgets::empty_state(ui, "No alarms yet", "Tap the + button to create one");
    } else {
        list = alarm_grid(app, ui, height);
        if (note) wake_note(ui);
    }
    if (undo) undo_delete(app, ui);
    if (list.edited && *list.edited < app.alarms.size()) open_alarm_edit(app, app.alarms[*list.edited]);
    if (list.removed && *list.removed < app.alarms.size()) {
        app.alarms_tab.deleted_alarm = lists::delete_at(app.alarms, *list.removed, ui.time());
    }
    if (app.alarms_tab.alarm_editor != record::Editor::None) show_alarm_editor(app, ui);
}

}  // namespace ui
